#!/usr/bin/python3
"""Makes the small ONNX models of the detector tests.

Each face model has the input "images" [1, 3, 640, 640] and three outputs [1, 80, H, W] whose
values are constants chosen by the tests (a few "hot" cells with known score logits, box
distributions and landmarks on a background that scores nothing). The outputs still depend on the
input through a term that is zero, except in the channel-order model, where the score of one cell
follows the difference of the means of input planes 0 and 2.

Usage: make_models.py OUTPUT_FOLDER
"""
import ctypes
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

REG_MAX = 16
CHANNELS = 4 * REG_MAX + 1 + 15
SCORE = 4 * REG_MAX
LANDMARKS = SCORE + 1
BACKGROUND_LOGIT = -20.0
UNUSED_BIN = -30.0

_libm = ctypes.CDLL("libm.so.6")
_libm.expf.restype = ctypes.c_float
_libm.expf.argtypes = [ctypes.c_float]


def score_of(raw):
    """The detector's score of a logit, in the same single-precision steps."""
    e = np.float32(_libm.expf(np.float32(-raw)))
    return np.float32(1.0) / (np.float32(1.0) + e)


def logit_scoring_exactly(target):
    """A float logit whose score is exactly `target` (searched around the exact logit)."""
    guess = np.float32(-np.log(1.0 / target - 1.0))
    candidates = [guess]
    up = down = guess
    for _ in range(64):
        up = np.nextafter(up, np.float32(np.inf))
        down = np.nextafter(down, np.float32(-np.inf))
        candidates += [up, down]
    for c in candidates:
        if score_of(c) == np.float32(target):
            return c
    raise SystemExit("no logit scores exactly %r" % target)


def empty_map(size):
    m = np.zeros((1, CHANNELS, size, size), dtype=np.float32)
    m[0, SCORE] = BACKGROUND_LOGIT
    return m


def hot_cell(m, row, col, logit, sides, landmarks):
    """sides: four dicts {bin: logit} (left, top, right, bottom); the other bins get UNUSED_BIN.
    landmarks: five (kx, ky) pairs."""
    m[0, SCORE, row, col] = logit
    for side, bins in enumerate(sides):
        m[0, side * REG_MAX:(side + 1) * REG_MAX, row, col] = UNUSED_BIN
        for b, value in bins.items():
            m[0, side * REG_MAX + b, row, col] = value
    for p, (kx, ky) in enumerate(landmarks):
        m[0, LANDMARKS + 3 * p, row, col] = kx
        m[0, LANDMARKS + 3 * p + 1, row, col] = ky
        m[0, LANDMARKS + 3 * p + 2, row, col] = 1.0


def half(b):
    """A side whose distribution is 0.5 on bins b and b + 1: expected bin b + 0.5."""
    return {b: 0.0, b + 1: 0.0}


def save_model(path, maps, input_dims=(1, 3, 640, 640), sensitivity=None):
    """maps: the output arrays in model order. sensitivity: optional arrays of the same shapes,
    multiplied by mean(input plane 0) - mean(input plane 2) and added to the outputs."""
    nodes = []
    inits = []
    inp = helper.make_tensor_value_info("images", TensorProto.FLOAT, list(input_dims))
    nodes.append(helper.make_node("ReduceMean", ["images"], ["mean"], axes=[0, 1, 2, 3], keepdims=1))
    inits.append(numpy_helper.from_array(np.array(0.0, dtype=np.float32), "zero"))
    nodes.append(helper.make_node("Mul", ["mean", "zero"], ["nothing"]))
    if sensitivity is not None:
        for name, start in (("plane0", 0), ("plane2", 2)):
            inits.append(numpy_helper.from_array(np.array([start], dtype=np.int64), name + "_s"))
            inits.append(numpy_helper.from_array(np.array([start + 1], dtype=np.int64), name + "_e"))
            inits.append(numpy_helper.from_array(np.array([1], dtype=np.int64), name + "_a"))
            nodes.append(helper.make_node("Slice", ["images", name + "_s", name + "_e", name + "_a"],
                                          [name]))
            nodes.append(helper.make_node("ReduceMean", [name], [name + "_mean"], axes=[0, 1, 2, 3],
                                          keepdims=1))
        nodes.append(helper.make_node("Sub", ["plane0_mean", "plane2_mean"], ["difference"]))
    outputs = []
    for k, m in enumerate(maps):
        const = "map%d" % k
        inits.append(numpy_helper.from_array(m, const))
        base = "base%d" % k
        nodes.append(helper.make_node("Add", [const, "nothing"], [base]))
        out = "out%d" % k
        if sensitivity is not None and sensitivity[k] is not None:
            sens = "sens%d" % k
            inits.append(numpy_helper.from_array(sensitivity[k], sens))
            nodes.append(helper.make_node("Mul", ["difference", sens], ["scaled%d" % k]))
            nodes.append(helper.make_node("Add", [base, "scaled%d" % k], [out]))
        else:
            nodes.append(helper.make_node("Identity", [base], [out]))
        outputs.append(helper.make_tensor_value_info(out, TensorProto.FLOAT, list(m.shape)))
    graph = helper.make_graph(nodes, "faces", [inp], outputs, inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 6
    onnx.checker.check_model(model)
    onnx.save(model, path)


def mapping_model(path):
    """Outputs in model order: the 40-, 80- and 20-cell maps (strides 16, 8, 32)."""
    m40, m80, m20 = empty_map(40), empty_map(80), empty_map(20)
    # Stride 8, cell (row 30, col 20): centre (164, 244).
    hot_cell(m80, 30, 20, 2.0, [half(4), half(6), half(2), half(8)],
             [(-0.5, -1.0), (0.25, -0.5), (0.75, 0.5), (1.5, 1.0), (2.0, 2.0)])
    # Stride 32, cell (row 4, col 10): centre (336, 144); reaches above the content.
    hot_cell(m20, 4, 10, 1.0, [half(2), half(1), half(2), half(3)],
             [(0.0, -1.0), (0.5, 0.0), (0.25, 0.25), (0.0, 0.5), (0.5, 0.5)])
    # Stride 16, cell (row 32, col 39): centre (632, 520); reaches past the right and bottom.
    hot_cell(m40, 32, 39, 0.0, [half(1), half(1), half(3), half(3)],
             [(0.0, 0.0), (0.5, 0.0), (0.25, 0.5), (0.0, 1.0), (0.5, 1.0)])
    # Stride 32, cell (row 10, col 1): centre (48, 336), the best score; a tall box that lies left
    # of the content of a portrait frame (so its width there is negative).
    hot_cell(m20, 10, 1, 5.0, [half(0), half(14), half(0), half(14)], [(0.0, 0.0)] * 5)
    save_model(path, [m40, m80, m20])


def order_model(path):
    """Outputs in model order: the 80-, 40- and 20-cell maps."""
    m80, m40, m20 = empty_map(80), empty_map(40), empty_map(20)
    plain = [(0.0, 0.0)] * 5
    # Two equal scores that overlap by more than 0.5: A in model output 1, B in model output 0.
    hot_cell(m40, 20, 20, 1.5, [half(1)] * 4, plain)   # A: (304, 304, 48, 48)
    hot_cell(m80, 41, 41, 1.5, [half(2)] * 4, plain)   # B: (312, 312, 40, 40)
    # A score of exactly 0.25 (rejected) and the next logit up (accepted), far from the others.
    exact = logit_scoring_exactly(0.25)
    above = np.nextafter(exact, np.float32(np.inf))
    assert score_of(above) > np.float32(0.25)
    hot_cell(m20, 2, 2, exact, [half(1)] * 4, plain)
    hot_cell(m20, 2, 17, above, [half(1)] * 4, plain)  # (512, 32, 96, 96)
    # The expected value of a non-trivial distribution: left bins 2 and 3 with logits 0 and 1.
    hot_cell(m80, 70, 10, 3.0, [{2: 0.0, 3: 1.0}, half(2), half(2), half(2)], plain)
    save_model(path, [m80, m40, m20])


def channel_model(path):
    """One cell whose score logit is -10 + 20 x (mean of input plane 0 - mean of input plane 2)."""
    m80, m40, m20 = empty_map(80), empty_map(40), empty_map(20)
    hot_cell(m40, 20, 20, -10.0, [half(1)] * 4, [(0.0, 0.0)] * 5)
    sens40 = np.zeros_like(m40)
    sens40[0, SCORE, 20, 20] = 20.0
    save_model(path, [m80, m40, m20], sensitivity=[None, sens40, None])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    mapping_model(os.path.join(out, "mapping.onnx"))
    order_model(os.path.join(out, "order.onnx"))
    channel_model(os.path.join(out, "channels.onnx"))
    save_model(os.path.join(out, "free_batch.onnx"), [empty_map(80), empty_map(40), empty_map(20)],
               input_dims=("N", 3, 640, 640))
    save_model(os.path.join(out, "free_height.onnx"), [empty_map(80), empty_map(40), empty_map(20)],
               input_dims=(1, 3, "H", 640))
    save_model(os.path.join(out, "one_output.onnx"), [empty_map(20)])
    narrow = [np.zeros((1, 70, s, s), dtype=np.float32) for s in (80, 40, 20)]
    save_model(os.path.join(out, "narrow_outputs.onnx"), narrow)


if __name__ == "__main__":
    main()
