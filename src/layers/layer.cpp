/*
 * Keeps one layer's shapes by frame and its effect slots. InitEffects reads one "|"-separated text
 * from front to back, so the order of its reads is the format itself. Shapes arrive through
 * SetShape, and the other lookups go through GetShape, which answers null outside the layer. The
 * destructor walks the frames upwards and frees a segment on reaching the key where it starts,
 * just before that key.
 */
#include "layers/layer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <wx/intl.h>

#include "core/vertex_list.h"
#include "layers/effect_definitions.h"
#include "layers/interpolation_segment.h"
#include "layers/layer_shape.h"

namespace {

// The remainder of a text being parsed: the token before the next "|" is taken off its front.
struct Remainder {
    // Refers to the caller's string, which must outlive the parsing.
    const std::string& text;
    size_t pos = 0;

    // From "4||9" successive calls give "4", an empty token, "9" and then only empty tokens, so an
    // empty field looks the same as the end of the text.
    wxString NextToken() {
        if (pos >= text.size()) return wxString();
        const size_t bar = text.find('|', pos);
        const size_t end = bar == std::string::npos ? text.size() : bar;
        wxString token = wxString::FromUTF8(text.data() + pos, end - pos);
        pos = bar == std::string::npos ? text.size() : bar + 1;
        return token;
    }
};

// Base-10 integer with optional sign; writes `target` only when the whole token is a number.
bool ToInt(const wxString& token, int* target) {
    const std::string text(token.utf8_str());
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The token has to be used up: "12x" fails at the x. The INT limits matter where long is wider
    // than int.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    bool digit = false;
    for (char c : text) digit |= (c >= '0' && c <= '9');
    if (!digit) return false;
    *target = static_cast<int>(value);
    return true;
}

// A decimal number with a point, whatever the user interface language.
bool ToReal(const wxString& token, double* target) {
    double value = 0.0;
    if (token.empty() || !token.ToCDouble(&value)) return false;
    *target = value;
    return true;
}

}  // namespace

Layer::Layer(int frameCount) : frameCount(frameCount < 0 ? 0 : frameCount) {
    for (LayerEffect& slot : effectSlots) slot.enabled = false;
    // Sized by the member, because the parameter of the same name may be negative and would become
    // a huge size_t.
    shapes.assign(static_cast<size_t>(this->frameCount), nullptr);
}

Layer::~Layer() {
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) {
        LayerShape* shape = shapes[i];
        if (!shape) continue;
        // The segment that starts at this key: linked from the key itself, which also covers a
        // segment between adjacent keys, or reached through the next interpolated shape.
        InterpolationSegment* segment = shape->outgoing;
        LayerShape* next = i + 1 < static_cast<int>(shapes.size()) ? shapes[i + 1] : nullptr;
        if (!segment && shape->leftKeyFrame && next && next->segment) segment = next->segment;
        if (segment) {
            // The walk reaches the in-between shapes later, so their pointers to the segment are
            // cleared before it is freed. Their borrowed list goes with the segment, and their
            // destructor leaves it alone.
            for (int f = segment->firstKeyFrame + 1; f < segment->lastKeyFrame; ++f) {
                if (f >= 0 && f < static_cast<int>(shapes.size()) && shapes[f] && shapes[f]->segment == segment)
                    shapes[f]->segment = nullptr;
            }
            delete segment;
            shape->outgoing = nullptr;
        }
        delete shape;
        shapes[i] = nullptr;
    }
}

void Layer::InitEffects() {
    static const std::string definitions(EFFECT_DEFINITIONS);
    Remainder rest{definitions};
    // A record is an id, a parameter count and seven tokens per parameter, so two parameters take
    // 2 + 2 x 7 = 16 tokens. Nothing else marks where the next record begins: one read more or
    // less shifts all that follow.
    for (int record = 0; record < EFFECT_DEFINITION_RECORDS; ++record) {
        int effectId = -1;
        ToInt(rest.NextToken(), &effectId);
        if (effectId < 0 || effectId >= EFFECT_COUNT) return;  // the text is constant and never does this
        LayerEffect& slot = effectSlots[effectId];
        slot.effectId = effectId;
        slot.name = EFFECT_NAMES[effectId];
        slot.defined = true;
        ToInt(rest.NextToken(), &slot.parameterCount);
        if (slot.parameterCount < 0) slot.parameterCount = 0;
        if (slot.parameterCount > LayerEffect::MAX_PARAMETERS) slot.parameterCount = LayerEffect::MAX_PARAMETERS;
        for (int j = 0; j < slot.parameterCount; ++j) {
            EffectParameter& p = slot.parameters[j];
            ToInt(rest.NextToken(), &p.nameIndex);
            if (p.nameIndex >= 0 && p.nameIndex < PARAMETER_NAME_COUNT)
                p.name = wxGetTranslation(PARAMETER_NAMES[p.nameIndex]);
            ToInt(rest.NextToken(), &p.kind);
            const wxString defaultToken = rest.NextToken();
            // A default that is not an integer leaves both numbers as they were and survives only
            // in `text`.
            if (ToInt(defaultToken, &p.defaultValue)) p.value = p.defaultValue;
            p.text = defaultToken;
            ToInt(rest.NextToken(), &p.min);
            ToInt(rest.NextToken(), &p.max);
            ToInt(rest.NextToken(), &p.flag);
            ToReal(rest.NextToken(), &p.factor);
            // An image list starts at entry 0 whatever number the definitions give.
            if (p.kind == PARAM_IMAGE_LIST) {
                p.value = 0;
                p.defaultValue = 0;
            }
        }
    }
}

void Layer::GetColour(unsigned char rgb[3]) const {
    rgb[0] = colour[0];
    rgb[1] = colour[1];
    rgb[2] = colour[2];
}

void Layer::SetColour(const unsigned char rgb[3]) {
    colour[0] = rgb[0];
    colour[1] = rgb[1];
    colour[2] = rgb[2];
}

bool Layer::HasEnabledEffect() const {
    for (const LayerEffect& slot : effectSlots)
        if (slot.enabled) return true;
    return false;
}

// Does not free the shape that was in the slot; the caller does. The count moves by one without a
// look at the old content.
void Layer::SetShape(int frame, LayerShape* shape) {
    if (frame < 0 || frame >= frameCount) return;
    shapes[frame] = shape;
    shapeCount += shape ? 1 : -1;
}

LayerShape* Layer::GetShape(int frame) const {
    if (shapes.empty() || frame < 0 || frame >= frameCount) return nullptr;
    return shapes[frame];
}

VertexList* Layer::GetVertexList(int frame) const {
    LayerShape* shape = GetShape(frame);
    return shape ? shape->vertices : nullptr;
}

LayerShape* Layer::GetPreviousShape(int frame) const {
    if (frame <= 0) return nullptr;
    return GetShape(frame - 1);
}

LayerShape* Layer::GetNextShape(int frame) const {
    // Tested before the addition, so that frame + 1 cannot overflow.
    if (frame >= frameCount - 1) return nullptr;
    return GetShape(frame + 1);
}

int Layer::ParseEffectId(wxString text) {
    if (text.empty() || text == " ") return -1;
    const int bar = text.Find('|');
    const wxString head = bar == wxNOT_FOUND ? text : text.Left(bar);
    int value = -1;
    // "12|5" gives 12; "|5" has an empty head and gives -1.
    if (!ToInt(head, &value)) return -1;
    return value >= 0 && value < EFFECT_COUNT ? value : -1;
}
