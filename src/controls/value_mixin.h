// MyCtrlBase<T>: a mixin that gives a control a value confined to an inclusive range [min, max],
// read and set through six virtual operations. Setters never post events; out-of-range values
// are ignored rather than clamped (see each operation).
#pragma once

template <class T>
class MyCtrlBase {
public:
    // The range is 0 to bound, or bound to 0 when bound is negative; the value is clamped into it.
    MyCtrlBase(T value, T bound)
        : value_(value), min_(bound < 0 ? bound : T(0)), max_(bound < 0 ? T(0) : bound) {
        if (value_ < min_) value_ = min_;
        if (value_ > max_) value_ = max_;
    }
    virtual ~MyCtrlBase() {}

    virtual T GetValue() const { return value_; }
    virtual T GetMin() const { return min_; }
    virtual T GetMax() const { return max_; }
    // Stores v only when it lies in the range.
    virtual void SetValue(T v) {
        if (min_ <= v && v <= max_) value_ = v;
    }
    // Ignored when v > max; otherwise min = v, and the value is raised to it when below.
    virtual void SetMin(T v) {
        if (v > max_) return;
        min_ = v;
        if (value_ < v) value_ = v;
    }
    // Ignored when v < min; otherwise max = v, and the value is lowered to it when above.
    virtual void SetMax(T v) {
        if (v < min_) return;
        max_ = v;
        if (value_ > v) value_ = v;
    }

protected:
    // For derived controls that change the value through their own checks.
    void StoreValue(T v) { value_ = v; }

private:
    T value_;
    T min_;
    T max_;
};
