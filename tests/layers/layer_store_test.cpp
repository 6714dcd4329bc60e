// Layers, the layer store, per-frame shapes and interpolation segments.
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "layers/effect_catalogue.h"
#include "layers/interpolation_segment.h"
#include "layers/layer.h"
#include "layers/layer_shape.h"
#include "layers/layer_store.h"

namespace {

constexpr int FRAME_W = 120;
constexpr int FRAME_H = 100;

// A store of `frames` frames over a buffer bundle with one raster per layer id it is asked for.
class StoreTest : public ::testing::Test {
protected:
    // The static frame size comes first, then the buffers, because the store is given a pointer to
    // them. The store has 30 frames, so valid frame numbers run from 0 to 29.
    void SetUp() override {
        VertexList::SetFrameSize(FRAME_W, FRAME_H);
        buffers = std::make_unique<LayerBuffers>(FRAME_W, FRAME_H);
        store = std::make_unique<LayerStore>(30, 25.0f, FRAME_W, FRAME_H, buffers.get());
    }
    // The store goes first, since it was built on a pointer to the buffers and must not outlive
    // them.
    void TearDown() override {
        store.reset();
        buffers.reset();
    }

    // The raster is made before the layer, because Square looks it up by the same id. Passing the
    // current count as the position appends the layer at the back.
    Layer* AddLayer(int id) {
        AddLayerBuffer(buffers.get(), id, FRAME_W, FRAME_H);
        return store->NewLayer(id, store->GetLayerCount());
    }

    // Unlike the ring helper of the interpolation tests, nothing here keeps the list: the caller
    // has to hand it to the store or free it with DeleteVertexList.
    VertexList* Square(int id, float x, float y, float side) {
        const cv::Point2f points[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        VertexList* list = VertexList::FromPoints(FindLayerBuffer(buffers.get(), id), points, 4);
        list->SetLayerId(id);
        return list;
    }

    // On success the store takes over the square. The layer must exist and the frame must be
    // empty, because a refused list stays with the caller, and here the pointer would be lost.
    LayerShape* Key(int id, int frame, float x = 20.0f) { return store->AddKeyShape(id, frame, Square(id, x, 20.0f, 40.0f)); }

    std::unique_ptr<LayerBuffers> buffers;
    std::unique_ptr<LayerStore> store;
};

}  // namespace

TEST(LayerSlots, InitEffectsFillsEverySlot) {
    Layer layer(4);
    for (const LayerEffect& slot : layer.effectSlots) EXPECT_FALSE(slot.defined);
    layer.InitEffects();
    int records = 0;
    for (int id = 0; id < EFFECT_COUNT; ++id) {
        const LayerEffect& slot = layer.effectSlots[id];
        EXPECT_TRUE(slot.defined) << id;
        EXPECT_FALSE(slot.enabled) << id;
        EXPECT_EQ(slot.effectId, id);
        EXPECT_EQ(slot.name, EFFECT_NAMES[id]);
        EXPECT_EQ(slot.image.type(), CV_8UC4);
        EXPECT_TRUE(slot.image.empty());
        records += slot.parameterCount;
        // Entries past parameterCount must stay blank, so nothing from a neighbouring record may
        // spill into them.
        for (int j = slot.parameterCount; j < LayerEffect::MAX_PARAMETERS; ++j) {
            EXPECT_TRUE(slot.parameters[j].name.empty());
            EXPECT_EQ(slot.parameters[j].kind, 0);
            EXPECT_EQ(slot.parameters[j].max, 0);
        }
    }
    // The sum of the parameter counts of all effects. Adding or removing a parameter in the
    // catalogue changes it, so this number has to be updated along with the catalogue.
    EXPECT_EQ(records, 562);
    EXPECT_FALSE(layer.HasEnabledEffect());
    layer.effectSlots[50].enabled = true;
    EXPECT_TRUE(layer.HasEnabledEffect());
}

TEST(LayerSlots, BlurSlotFieldByField) {
    Layer layer(1);
    layer.InitEffects();
    const LayerEffect& blur = layer.effectSlots[3];
    ASSERT_EQ(blur.parameterCount, 7);
    struct Expected {
        const char* name;
        int kind, value, min, max, flag;
        double factor;
    };
    const Expected expected[7] = {
        {"Invert selection", 1, 0, 0, 1, 0, 0}, {"Border only", 1, 0, 0, 1, 0, 0}, {"Border", 0, 10, 0, 200, 1, 1},
        {"Feather", 0, 2, 0, 50, 1, 1},         {"Transparency", 0, 0, 0, 255, 1, 1},
        {"Blur radius", 0, 10, 3, 100, 1, 1},   {"No halo", 1, 0, 0, 1, 0, 0},
    };
    for (int j = 0; j < 7; ++j) {
        const EffectParameter& p = blur.parameters[j];
        EXPECT_EQ(p.name, expected[j].name) << j;
        EXPECT_EQ(p.kind, expected[j].kind) << j;
        EXPECT_EQ(p.defaultValue, expected[j].value) << j;
        EXPECT_EQ(p.value, expected[j].value) << j;
        EXPECT_EQ(p.min, expected[j].min) << j;
        EXPECT_EQ(p.max, expected[j].max) << j;
        EXPECT_EQ(p.flag, expected[j].flag) << j;
        EXPECT_DOUBLE_EQ(p.factor, expected[j].factor) << j;
        // Numeric parameters also carry their default as decimal text, so text and value have to
        // agree after initialising.
        EXPECT_EQ(p.text, wxString::Format("%d", expected[j].value)) << j;
    }
    // The name index is not the position in the slot: the parameter at position 5 has name index
    // 4.
    EXPECT_EQ(blur.parameters[5].nameIndex, 4);
}

TEST(LayerSlots, SpecialKindsAndEmptyTokens) {
    Layer layer(1);
    layer.InitEffects();
    const EffectParameter& map = layer.effectSlots[46].parameters[5];
    EXPECT_EQ(map.name, "Map");
    EXPECT_EQ(map.kind, 15);
    EXPECT_EQ(map.value, 0);
    EXPECT_EQ(map.defaultValue, 0);
    EXPECT_EQ(map.max, 51);
    // The text is kept as a pattern with its placeholder unfilled; the number stays apart in
    // value, which starts at 0.
    EXPECT_EQ(map.text, "colormap_%03d");

    const EffectParameter& font = layer.effectSlots[28].parameters[1];
    EXPECT_EQ(font.kind, 6);
    // The font description is one text with semicolons inside it, so it must not be split or read
    // as a number; that is why the range and default below are 0. The same text for effect 27
    // differs only in its fourteenth field, 34 instead of 36.
    EXPECT_EQ(font.text, "0;-37;0;0;0;700;0;0;0;0;3;2;1;36;Snap ITC");
    EXPECT_EQ(font.min, 0);
    EXPECT_EQ(font.max, 0);
    EXPECT_EQ(font.defaultValue, 0);
    EXPECT_EQ(layer.effectSlots[27].parameters[0].text, "0;-37;0;0;0;700;0;0;0;0;3;2;1;34;Snap ITC");
    EXPECT_EQ(layer.effectSlots[28].parameters[0].text, "Your text");
    EXPECT_EQ(layer.effectSlots[28].parameters[0].value, 0);

    const EffectParameter& fine = layer.effectSlots[23].parameters[6];
    EXPECT_EQ(fine.name, "Angle (fine)");
    // A fractional factor, which a wrong decimal separator would spoil; the locale test below
    // checks the same parameter.
    EXPECT_DOUBLE_EQ(fine.factor, 0.1);

    const LayerEffect& zoom = layer.effectSlots[13];
    ASSERT_EQ(zoom.parameterCount, 9);
    EXPECT_EQ(zoom.parameters[4].name, "Zoom (%)_(x)");
    EXPECT_EQ(zoom.parameters[4].kind, 11);
    EXPECT_EQ(zoom.parameters[5].name, "Zoom (%)_(y)");
    EXPECT_EQ(zoom.parameters[5].kind, 12);
    for (int j : {4, 5}) {
        EXPECT_EQ(zoom.parameters[j].defaultValue, 100);
        EXPECT_EQ(zoom.parameters[j].min, 100);
        EXPECT_EQ(zoom.parameters[j].max, 300);
        EXPECT_EQ(zoom.parameters[j].flag, 1);
        EXPECT_DOUBLE_EQ(zoom.parameters[j].factor, 10.0);
    }
    EXPECT_EQ(layer.effectSlots[62].parameters[3].max, 86);
    EXPECT_EQ(layer.effectSlots[5].parameters[5].value, 75);
    // Defaults can be negative, and the one below is 16777215 = 0xFFFFFF, so a default must be
    // read with its sign and at least 24 bits.
    EXPECT_EQ(layer.effectSlots[22].parameters[7].value, -75);
    EXPECT_EQ(layer.effectSlots[7].parameters[5].value, 16777215);

    // These sixteen effects have no parameters, yet their slots must still be defined and named,
    // so a count of 0 does not mean an unused slot.
    for (int id : {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 99}) {
        EXPECT_EQ(layer.effectSlots[id].parameterCount, 0) << id;
        EXPECT_TRUE(layer.effectSlots[id].defined) << id;
        EXPECT_FALSE(layer.effectSlots[id].name.empty()) << id;
    }
}

TEST(LayerSlots, FactorIsReadWithAPointWhateverTheNumericLocale) {
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // The second locale is tried only when the first is refused. A refused setlocale changes
    // nothing, so skipping here leaves the locale as it was.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    Layer layer(1);
    layer.InitEffects();
    // Restored before the check, so the numeric locale of the process is back to normal for later
    // tests whatever the result. A parser that follows the locale would stop at the point in 0.1
    // and read 0.
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(layer.effectSlots[23].parameters[6].factor, 0.1);
}

// The id is the number before the first bar, so "3|7|9" gives 3. Valid ids run from 0 to 105; 106,
// negative numbers, blanks, letters and an empty first field all give -1. Since 0 is a real id,
// callers must compare with -1 and not test for zero.
TEST(LayerParse, EffectIds) {
    EXPECT_EQ(Layer::ParseEffectId("3|"), 3);
    EXPECT_EQ(Layer::ParseEffectId("3|7|9"), 3);
    EXPECT_EQ(Layer::ParseEffectId("105"), 105);
    EXPECT_EQ(Layer::ParseEffectId("106|"), -1);
    EXPECT_EQ(Layer::ParseEffectId("-1|"), -1);
    EXPECT_EQ(Layer::ParseEffectId(""), -1);
    EXPECT_EQ(Layer::ParseEffectId(" "), -1);
    EXPECT_EQ(Layer::ParseEffectId("abc|"), -1);
    EXPECT_EQ(Layer::ParseEffectId("|4"), -1);
    EXPECT_EQ(Layer::ParseEffectId("0"), 0);
}

TEST(LayerShapes, SetAndNeighbours) {
    Layer layer(5);
    EXPECT_EQ(layer.GetShapeCount(), 0);
    EXPECT_TRUE(layer.IsUnlocked());
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_EQ(layer.reservedB, 1);
    // The layer has frames 0 to 4. The cast gives the null pointer a type, so that the constructor
    // taking a vertex list is chosen.
    LayerShape* shape = new LayerShape(2, static_cast<VertexList*>(nullptr), 1, 0, &layer);
    layer.SetShape(2, shape);
    EXPECT_EQ(layer.GetShapeCount(), 1);
    EXPECT_EQ(layer.GetShape(2), shape);
    EXPECT_EQ(layer.GetNextShape(1), shape);
    EXPECT_EQ(layer.GetPreviousShape(3), shape);
    EXPECT_EQ(layer.GetPreviousShape(0), nullptr);
    EXPECT_EQ(layer.GetNextShape(4), nullptr);
    EXPECT_EQ(layer.GetShape(-1), nullptr);
    EXPECT_EQ(layer.GetShape(5), nullptr);
    // Clearing a slot lowers the count but does not free the shape, so the test deletes it itself
    // afterwards.
    layer.SetShape(2, nullptr);
    EXPECT_EQ(layer.GetShapeCount(), 0);
    delete shape;
}

TEST_F(StoreTest, PickLayerColour) {
    unsigned char rgb[3];
    store->PickLayerColour(rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 250);
    EXPECT_EQ(rgb[2], 6);
    Layer* a = AddLayer(1);
    Layer* b = AddLayer(2);
    EXPECT_EQ(b->colour[0], 248);
    // The second layer gives up its colour for another table entry. The next pick then offers 248,
    // 0, 0 again, so the choice depends on the colours the layers have now, not on how many were
    // handed out.
    b->SetColour(LAYER_COLOURS[2]);
    store->PickLayerColour(rgb);
    EXPECT_EQ(rgb[0], 248);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    (void)a;
    for (int id = 3; id <= 12; ++id) AddLayer(id);
    // With twelve layers the check is on a range and no longer on fixed colours: each component
    // must lie between 56 and 255. Twenty picks are made because a single one would say little
    // about the range.
    for (int i = 0; i < 20; ++i) {
        store->PickLayerColour(rgb);
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(rgb[c], 56);
            EXPECT_LE(rgb[c], 255);
        }
    }
}

TEST_F(StoreTest, NewLayerInsertsAtPositionWithCaption) {
    AddLayer(1);
    AddLayer(2);
    // Inserting at position 0 pushes the existing layers back by one, so layer 2 is found at index
    // 2 below. The caption is made from the id, 5, and not from the position.
    Layer* layer = store->NewLayer(5, 0);
    EXPECT_EQ(store->GetLayerIdAt(0), 5);
    EXPECT_EQ(store->GetLayerIdAt(1), 1);
    EXPECT_EQ(store->GetLayerIdAt(2), 2);
    EXPECT_EQ(store->GetLayerIdAt(3), -1);
    // The position is unsigned, so -1 arrives as the largest possible value and must be treated as
    // past the end.
    EXPECT_EQ(store->GetLayerIdAt(static_cast<unsigned long long>(-1)), -1);
    EXPECT_EQ(layer->GetCaption(), "Layer 5");
    EXPECT_EQ(store->GetLayerCaption(5), "Layer 5");
    EXPECT_FALSE(layer->HasEnabledEffect());
    EXPECT_TRUE(layer->effectSlots[105].defined);
    EXPECT_EQ(store->IndexOfLayer(2), 2);
    EXPECT_EQ(store->IndexOfLayer(9), -1);
    EXPECT_EQ(store->FindLayer(9), nullptr);
    // A position beyond the end appends.
    store->NewLayer(6, 99);
    EXPECT_EQ(store->GetLayerIdAt(3), 6);
}

TEST_F(StoreTest, DuplicateIdsFindTheFrontLayer) {
    Layer* first = AddLayer(3);
    Layer* second = store->NewLayer(3, 1);
    EXPECT_EQ(store->FindLayer(3), first);
    EXPECT_NE(first, second);
    // Both lines show depth 0, although the second layer is at position 1: the depth is found by
    // id, and that search stops at the first match.
    EXPECT_EQ(store->LayerListText(), "id = 3 depth = 0 \nid = 3 depth = 0 \n");
}

TEST_F(StoreTest, QueriesByIdAndTheNoLayerId) {
    // The id -1 stands for no layer and counts as unlocked and visible, whereas an id that simply
    // does not exist, such as 4 here, is not unlocked.
    EXPECT_TRUE(store->IsLayerUnlocked(-1));
    EXPECT_TRUE(store->IsLayerVisible(-1));
    EXPECT_FALSE(store->IsLayerUnlocked(4));
    EXPECT_EQ(store->LayerListText(), "");
    // Filled with 9 beforehand, so that the zero sum below proves that an unknown layer's colour
    // is written as black and not just left alone. The components are unsigned, so a sum of 0
    // means that each one is 0.
    unsigned char rgb[3] = {9, 9, 9};
    store->GetLayerColour(4, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    EXPECT_TRUE(store->GetLayerUrl(4).empty());
    Layer* layer = AddLayer(4);
    Layer* other = AddLayer(7);
    (void)other;
    EXPECT_EQ(store->LayerListText(), "id = 4 depth = 0 \nid = 7 depth = 1 \n");
    layer->SetDescription("d");
    layer->SetUrl("u");
    layer->SetEffectsText("3|");
    EXPECT_EQ(store->GetLayerDescription(4), "d");
    EXPECT_EQ(store->GetLayerUrl(4), "u");
    EXPECT_EQ(store->GetLayerEffectsText(4), "3|");
    store->SetLayerSelected(4, 1);
    EXPECT_EQ(layer->selected, 1);
    EXPECT_TRUE(store->IsLayerVisible(4));
    Layer** list = nullptr;
    ASSERT_EQ(store->CopyLayerList(&list), 2);
    EXPECT_EQ(list[0], layer);
    // The caller owns the array but not the layers in it, which remain the store's.
    delete[] list;
}

TEST_F(StoreTest, ActiveVertexListCache) {
    AddLayer(1);
    VertexList* square = Square(1, 1, 2, 10);
    store->SetActiveVertexList(square);
    ASSERT_EQ(store->GetCachedPointCount(), 4);
    EXPECT_EQ(store->GetCachedPoints()[0], cv::Point2f(1, 2));
    EXPECT_EQ(store->GetCachedPoints()[2], cv::Point2f(11, 12));
    // Passing null sets the count to 0 but keeps the point buffer, so a non-null pointer does not
    // mean that there are points; check the count first. The store does not own the active list
    // either, which is why the test frees it at the end.
    const cv::Point2f* kept = store->GetCachedPoints();
    store->SetActiveVertexList(nullptr);
    EXPECT_EQ(store->GetCachedPointCount(), 0);
    EXPECT_EQ(store->GetCachedPoints(), kept);
    DeleteVertexList(square);
}

TEST_F(StoreTest, KeyShapesCountsAndDepth) {
    AddLayer(1);
    AddLayer(2);
    AddLayer(3);
    LayerShape* a = Key(1, 5);
    ASSERT_NE(a, nullptr);
    // The depth is the position of the layer in the store, so the first layer's key gets 0 and the
    // third layer's gets 2.
    EXPECT_EQ(a->depth, 0);
    EXPECT_TRUE(store->IsModified());
    Key(2, 5);
    LayerShape* c = Key(3, 5);
    EXPECT_EQ(c->depth, 2);
    EXPECT_EQ(store->GetTotalShapeCount(), 3);
    EXPECT_EQ(store->FindLayer(1)->GetShapeCount(), 1);
    // A filled slot, an unknown layer or a frame outside the store takes nothing.
    VertexList* spare = Square(1, 0, 0, 5);
    // A null result means the list was not taken. That is why one spare list can serve for three
    // refused calls and is then freed here once. Frame 30 is refused because the last frame is 29.
    EXPECT_EQ(store->AddKeyShape(1, 5, spare), nullptr);
    EXPECT_EQ(store->AddKeyShape(9, 6, spare), nullptr);
    EXPECT_EQ(store->AddKeyShape(1, 30, spare), nullptr);
    DeleteVertexList(spare);
    EXPECT_EQ(store->GetTotalShapeCount(), 3);
    EXPECT_EQ(store->CountShapesAt(5), 3);
    EXPECT_EQ(store->CountShapesAt(-1), 0);
    EXPECT_EQ(store->GetShape(1, -1), nullptr);
    EXPECT_EQ(store->GetShape(1, 30), nullptr);
    EXPECT_TRUE(store->HasShape(2, 5));
    EXPECT_EQ(store->GetVertexList(1, 5), a->vertices);
}

TEST_F(StoreTest, ShapesAtAFrameComeLastLayerFirst) {
    AddLayer(1);
    AddLayer(2);
    AddLayer(3);
    LayerShape* second = Key(2, 4);
    LayerShape* third = Key(3, 4);
    // Starts as a bogus non-null value, so the checks can tell a pointer that was set from one
    // that was never written.
    LayerShape** shapes = reinterpret_cast<LayerShape**>(0x1);
    ASSERT_EQ(store->GetShapesAt(&shapes, 4), 2);
    // Layer 3 is last in the store and therefore comes first in the result. Only the array is
    // freed afterwards; the shapes still belong to the store.
    EXPECT_EQ(shapes[0], third);
    EXPECT_EQ(shapes[1], second);
    delete[] shapes;
    // The out-parameter is always set: null when there is no shape or the frame is outside.
    shapes = reinterpret_cast<LayerShape**>(0x1);
    EXPECT_EQ(store->GetShapesAt(&shapes, 3), 0);
    EXPECT_EQ(shapes, nullptr);
    shapes = reinterpret_cast<LayerShape**>(0x1);
    EXPECT_EQ(store->GetShapesAt(&shapes, 99), 0);
    EXPECT_EQ(shapes, nullptr);
    // FillShapesAt writes into the caller's array, so it has room for one shape per layer, three
    // here, although only two are found.
    LayerShape* array[3] = {};
    EXPECT_EQ(store->FillShapesAt(array, 4), 2);
    EXPECT_EQ(array[0], third);
    std::vector<LayerShape*> sorted = {second, third};
    std::sort(sorted.begin(), sorted.end(), CompareShapeDepth);
    // CompareShapeDepth puts the larger depth first, the same order in which GetShapesAt returns
    // shapes.
    EXPECT_EQ(sorted[0], third);
}

TEST_F(StoreTest, SearchesAlongFrames) {
    AddLayer(1);
    EXPECT_EQ(store->PreviousShapeFrame(1, 0), -1);
    EXPECT_EQ(store->NextShapeFrame(1, 29), -1);
    EXPECT_EQ(store->FirstShapeFrame(1), -1);
    // The active-frame searches fall back to the ends of the store, 0 and 29, when they find
    // nothing, whereas the shape searches above return -1. The two results must not be tested in
    // the same way.
    EXPECT_EQ(store->PreviousActiveFrame(1, 10), 0);
    EXPECT_EQ(store->NextActiveFrame(1, 10), 29);
    Key(1, 3);
    Key(1, 8);
    LayerShape* late = Key(1, 20);
    // The starting frame is not part of the search: from the key at 8 the neighbours are 3 and 20.
    EXPECT_EQ(store->PreviousShapeFrame(1, 8), 3);
    EXPECT_EQ(store->NextShapeFrame(1, 8), 20);
    EXPECT_EQ(store->FirstShapeFrame(1), 3);
    EXPECT_EQ(store->LastShapeFrame(1), 20);
    EXPECT_EQ(store->PreviousShapeFrame(7, 8), -1);
    // State 2 makes the active searches skip this key: from 8 the next one is now the end of the
    // store, 29, and from 25 the previous one is 8. ResetState brings it back.
    late->state = 2;
    EXPECT_EQ(store->NextActiveFrame(1, 8), 29);
    EXPECT_EQ(store->PreviousActiveFrame(1, 25), 8);
    late->ResetState();
    EXPECT_EQ(store->NextActiveFrame(1, 8), 20);
    int first = 0, last = 0;
    // Both ends are looked for inside the range: of the keys at 3, 8 and 20, only 8 and 20 lie
    // within 4 to 25. Between 9 and 19 there is no key, and both results become -1.
    store->GetShapeRange(1, 4, 25, &first, &last);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(last, 20);
    store->GetShapeRange(1, 9, 19, &first, &last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

TEST_F(StoreTest, RunsIncludeFrameZero) {
    AddLayer(1);
    Key(1, 0);
    Key(1, 5);
    // The run is stored with the key at 5 and is 3 frames long, so it covers 5, 6 and 7. Frames 6
    // and 7 have no shape of their own and are found by searching back to the key.
    store->SetRunA(1, 5, 1, 3);
    EXPECT_TRUE(store->IsInRunA(1, 5));
    EXPECT_TRUE(store->IsInRunA(1, 6));
    EXPECT_TRUE(store->IsInRunA(1, 7));
    EXPECT_FALSE(store->IsInRunA(1, 8));
    EXPECT_FALSE(store->IsInRunA(1, 4));
    EXPECT_EQ(store->FindRunAStart(1, 7), 5);
    EXPECT_EQ(store->GetRunALength(1, 7), 3);
    // Runs A and B are kept apart: the run A just set must not show up in B.
    EXPECT_FALSE(store->IsInRunB(1, 6));
    store->SetRunB(1, 0, 1, 2);
    EXPECT_TRUE(store->IsInRunB(1, 0));
    EXPECT_TRUE(store->IsInRunB(1, 1));
    EXPECT_FALSE(store->IsInRunB(1, 2));
    EXPECT_EQ(store->GetRunBLength(1, 1), 2);
    // The search goes on past a run that ends before the frame.
    store->SetRunA(1, 0, 1, 10);
    // The nearest key before 9 is at 5, but its run ends at 7. The search has to carry on to the
    // key at 0, whose 10 frames cover 0 to 9 and leave out 10.
    EXPECT_TRUE(store->IsInRunA(1, 9));
    EXPECT_FALSE(store->IsInRunA(1, 10));
}

TEST_F(StoreTest, CreateSegmentFillsTheFramesBetweenTheKeys) {
    AddLayer(1);
    LayerShape* left = Key(1, 10, 20);
    LayerShape* right = Key(1, 14, 40);
    const int before = store->GetTotalShapeCount();
    InterpolationSegment* segment = store->CreateSegment(1, 10, 14);
    ASSERT_NE(segment, nullptr);
    // Only the frames strictly between the keys are filled, 11 to 13, so the total grows by 3 and
    // the layer holds 5 shapes.
    EXPECT_EQ(store->GetTotalShapeCount(), before + 3);
    EXPECT_EQ(store->FindLayer(1)->GetShapeCount(), 5);
    for (int f = 11; f <= 13; ++f) {
        LayerShape* shape = store->GetShape(1, f);
        ASSERT_NE(shape, nullptr);
        // The in-between shapes do not own their vertices: all three point to the segment's single
        // shape. It must therefore be computed for a frame with ShapeAt before it is read, and be
        // freed once, with the segment.
        EXPECT_TRUE(shape->borrowed);
        EXPECT_EQ(shape->segment, segment);
        EXPECT_EQ(shape->vertices, segment->shape);
    }
    EXPECT_TRUE(left->leftKeyFrame);
    EXPECT_TRUE(right->rightKeyFrame);
    EXPECT_TRUE(store->IsLeftKeyFrame(1, 10));
    EXPECT_TRUE(store->IsRightKeyFrame(1, 14));
    EXPECT_EQ(segment->firstKeyFrame, 10);
    EXPECT_EQ(segment->lastKeyFrame, 14);
    // The segment moves a square by 20 pixels across 4 frames.
    segment->ShapeAt(buffers.get(), 12);
    // Frame 12 is (12 - 10) / 4 = 0.5 of the way, so the square spanning 20 to 60 has moved by 10
    // and spans 30 to 70.
    const VertexBox box = segment->shape->GetBoundingBox();
    EXPECT_NEAR(box.minX, 30, 1);
    EXPECT_NEAR(box.maxX, 70, 1);
}

TEST_F(StoreTest, AdjacentKeysHaveASegmentThatIsRemovedAndFreed) {
    AddLayer(1);
    Key(1, 10);
    Key(1, 11, 30);
    // Neighbouring keys leave no frame to fill, so no in-between shape refers to this segment. It
    // has to be reached through the left key's outgoing pointer, and RemoveSegmentAfter therefore
    // takes the left key's frame.
    InterpolationSegment* segment = store->CreateSegment(1, 10, 11);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(store->GetTotalShapeCount(), 2);
    EXPECT_TRUE(store->IsLeftKeyFrame(1, 10));
    EXPECT_TRUE(store->IsRightKeyFrame(1, 11));
    store->RemoveSegmentAfter(1, 10);
    EXPECT_FALSE(store->IsLeftKeyFrame(1, 10));
    EXPECT_FALSE(store->IsRightKeyFrame(1, 11));
    EXPECT_EQ(store->GetShape(1, 10)->outgoing, nullptr);
    // A second adjacent segment stays until the layer goes, which frees it (see the sanitizer run).
    ASSERT_NE(store->CreateSegment(1, 10, 11), nullptr);
}

TEST_F(StoreTest, SplitInTheMiddle) {
    AddLayer(1);
    Key(1, 10, 20);
    Key(1, 14, 40);
    ASSERT_NE(store->CreateSegment(1, 10, 14), nullptr);
    const int total = store->GetTotalShapeCount();
    // Turns the borrowed shape at 12 into a key with vertices of its own. The total stays at 5,
    // because a shape changes its kind and none is added.
    VertexList* list = store->SplitSegment(1, 12);
    ASSERT_NE(list, nullptr);
    // The new key is the in-between square of frame 12, halfway between the keys.
    EXPECT_EQ(list->GetCount(), 4u);
    EXPECT_NEAR(list->GetBoundingBox().minX, 30, 1);
    EXPECT_EQ(store->GetTotalShapeCount(), total);
    LayerShape* key = store->GetShape(1, 12);
    EXPECT_FALSE(key->borrowed);
    EXPECT_EQ(key->segment, nullptr);
    EXPECT_EQ(key->vertices, list);
    // The new key ends the segment 10 to 12 and starts the segment 12 to 14, so it carries both
    // flags.
    EXPECT_TRUE(key->leftKeyFrame);
    EXPECT_TRUE(key->rightKeyFrame);
    EXPECT_TRUE(store->IsLeftKeyFrame(1, 10));
    EXPECT_TRUE(store->IsRightKeyFrame(1, 14));
    LayerShape* s11 = store->GetShape(1, 11);
    LayerShape* s13 = store->GetShape(1, 13);
    ASSERT_NE(s11, nullptr);
    ASSERT_NE(s13, nullptr);
    EXPECT_NE(s11->segment, s13->segment);
    EXPECT_EQ(s11->segment->firstKeyFrame, 10);
    EXPECT_EQ(s11->segment->lastKeyFrame, 12);
    EXPECT_EQ(s13->segment->firstKeyFrame, 12);
    EXPECT_EQ(s13->segment->lastKeyFrame, 14);
}

TEST_F(StoreTest, SplitNextToTheLeftKey) {
    AddLayer(1);
    Key(1, 10, 20);
    Key(1, 14, 40);
    store->CreateSegment(1, 10, 14);
    // No frame lies between 10 and 11, so the split makes no segment on that side, although
    // CreateSegment would accept adjacent keys. Frame 10 stops being a left key, and only the
    // segment 11 to 14 remains.
    ASSERT_NE(store->SplitSegment(1, 11), nullptr);
    LayerShape* key = store->GetShape(1, 11);
    EXPECT_FALSE(store->IsLeftKeyFrame(1, 10));
    EXPECT_FALSE(key->rightKeyFrame);
    EXPECT_TRUE(key->leftKeyFrame);
    EXPECT_EQ(store->GetShape(1, 12)->segment->firstKeyFrame, 11);
    EXPECT_EQ(store->GetShape(1, 13)->segment, store->GetShape(1, 12)->segment);
    EXPECT_TRUE(store->IsRightKeyFrame(1, 14));
    EXPECT_EQ(store->GetTotalShapeCount(), 5);
}

TEST_F(StoreTest, SplitAShortSegmentLeavesThreeKeys) {
    AddLayer(1);
    Key(1, 10, 20);
    Key(1, 12, 40);
    store->CreateSegment(1, 10, 12);
    // Neither side of frame 11 has a frame to fill, so no segment is left and all flags and
    // outgoing pointers must be cleared. Stale ones would make plain keys look linked.
    ASSERT_NE(store->SplitSegment(1, 11), nullptr);
    for (int f = 10; f <= 12; ++f) {
        LayerShape* shape = store->GetShape(1, f);
        ASSERT_NE(shape, nullptr);
        EXPECT_FALSE(shape->borrowed) << f;
        EXPECT_FALSE(shape->leftKeyFrame) << f;
        EXPECT_FALSE(shape->rightKeyFrame) << f;
        EXPECT_EQ(shape->outgoing, nullptr) << f;
    }
    // At a key frame, or where there is no shape, a split changes nothing.
    EXPECT_EQ(store->SplitSegment(1, 11), nullptr);
    EXPECT_EQ(store->SplitSegment(1, 20), nullptr);
}

TEST_F(StoreTest, RemoveSegment) {
    AddLayer(1);
    Key(1, 10, 20);
    Key(1, 14, 40);
    store->CreateSegment(1, 10, 14);
    store->RemoveSegment(1, 10);  // a key: nothing happens
    EXPECT_EQ(store->GetTotalShapeCount(), 5);
    // Any in-between frame identifies the segment. Shapes 11 to 13 go and both keys stay without
    // their flags, which takes the total from 5 to 2.
    store->RemoveSegment(1, 12);
    EXPECT_EQ(store->GetTotalShapeCount(), 2);
    for (int f = 11; f <= 13; ++f) EXPECT_EQ(store->GetShape(1, f), nullptr);
    EXPECT_FALSE(store->IsLeftKeyFrame(1, 10));
    EXPECT_FALSE(store->IsRightKeyFrame(1, 14));
    EXPECT_EQ(store->FindLayer(1)->GetShapeCount(), 2);
}

TEST_F(StoreTest, RemoveAllSegmentsAndCacheUnlinkedKeys) {
    AddLayer(1);
    Key(1, 2);
    Key(1, 5, 30);
    Key(1, 6, 40);
    Key(1, 9, 50);
    store->CreateSegment(1, 2, 5);
    store->CreateSegment(1, 5, 6);
    store->CreateSegment(1, 6, 9);
    // Four keys plus the in-between frames 3, 4, 7 and 8 make 8. The middle segment, 5 to 6, adds
    // none, so the removal must find it through its key.
    EXPECT_EQ(store->GetTotalShapeCount(), 8);
    store->RemoveAllSegments(1, 30);
    EXPECT_EQ(store->GetTotalShapeCount(), 4);
    for (int f : {2, 5, 6, 9}) {
        EXPECT_FALSE(store->IsLeftKeyFrame(1, f)) << f;
        EXPECT_FALSE(store->IsRightKeyFrame(1, f)) << f;
    }
    // The cache holds the last unlinked key's vertices.
    ASSERT_EQ(store->GetCachedPointCount(), 4);
    // A set makes the comparison independent of the vertex order, as building a segment may
    // renumber a ring. The expected corners are those of the last key, at x = 50 with side 40.
    std::set<std::pair<float, float>> cached;
    for (int i = 0; i < 4; ++i) cached.insert({store->GetCachedPoints()[i].x, store->GetCachedPoints()[i].y});
    EXPECT_EQ(cached, (std::set<std::pair<float, float>>{{50, 20}, {90, 20}, {90, 60}, {50, 60}}));
}

TEST_F(StoreTest, CopyLayerShapesRebuildsKeysAndSegments) {
    AddLayer(1);
    Key(1, 2, 10);
    Key(1, 6, 30);
    Key(1, 9, 50);
    store->CreateSegment(1, 2, 6);
    store->CreateSegment(1, 6, 9);
    AddLayer(2);
    // Takes the source layer, an owner id, the receiving layer's id and the number of frames. The
    // next test tells the two ids apart by passing different ones.
    store->CopyLayerShapes(store->FindLayer(1), 2, 2, 30);
    for (int f = 2; f <= 9; ++f) {
        LayerShape* shape = store->GetShape(2, f);
        ASSERT_NE(shape, nullptr) << f;
        const bool key = f == 2 || f == 6 || f == 9;
        EXPECT_EQ(shape->borrowed, !key) << f;
        EXPECT_EQ(shape->leftKeyFrame, store->IsLeftKeyFrame(1, f)) << f;
        EXPECT_EQ(shape->rightKeyFrame, store->IsRightKeyFrame(1, f)) << f;
    }
    // The keys are deep copies carrying the new layer's id, so editing or deleting one layer
    // leaves the other's vertices alone.
    EXPECT_NE(store->GetVertexList(2, 2), store->GetVertexList(1, 2));
    EXPECT_EQ(store->GetVertexList(2, 2)->GetLayerId(), 2);
    EXPECT_EQ(store->FindLayer(2)->GetShapeCount(), 8);
}

TEST_F(StoreTest, CopyLayerShapesOntoAnotherOwnerKeepsTheSegmentsOnTheReceivingLayer) {
    AddLayer(1);
    Key(1, 2, 10);
    Key(1, 6, 30);
    store->CreateSegment(1, 2, 6);
    AddLayer(2);
    AddLayer(3);
    // The owner id names a different (or no) layer: the segment is still built on layer 2.
    store->CopyLayerShapes(store->FindLayer(1), -1, 2, 30);
    // Two keys and the in-between frames 3 to 5 make five shapes, all on layer 2.
    EXPECT_EQ(store->FindLayer(2)->GetShapeCount(), 5);
    EXPECT_TRUE(store->IsLeftKeyFrame(2, 2));
    EXPECT_EQ(store->FindLayer(3)->GetShapeCount(), 0);
    // A source whose keys cannot be placed (the frames are taken) builds no segment.
    store->CopyLayerShapes(store->FindLayer(1), 3, 2, 30);
    EXPECT_EQ(store->FindLayer(2)->GetShapeCount(), 5);
}

TEST_F(StoreTest, DestroyingTheStoreFreesSegmentsOfEveryKind) {
    AddLayer(1);
    Key(1, 1);
    Key(1, 2, 25);
    Key(1, 7, 35);
    store->CreateSegment(1, 1, 2);
    store->CreateSegment(1, 2, 7);
    store->SplitSegment(1, 4);
    // Keys at 1, 2 and 7 plus frames 3 to 6 make 7, and the split at 4 does not change that. What
    // remains are an adjacent segment, 1 to 2, and two with in-between frames, 2 to 4 and 4 to 7,
    // so both ways of freeing a segment are exercised.
    EXPECT_EQ(store->GetTotalShapeCount(), 7);
    // Done inside the test and not left to TearDown, whose own reset then finds a null pointer and
    // does nothing.
    store.reset();  // the sanitizer build checks that nothing leaks or is freed twice
    SUCCEED();
}

TEST(LayerUtf8, WideTextsBecomeUtf8) {
    // U+00E9 lies above the ASCII range and takes two bytes in UTF-8, C3 A9. The overload with a
    // length converts just that many characters, so "abc" with 2 gives "ab".
    EXPECT_EQ(ToUtf8(std::wstring(L"Layer \u00e9")), "Layer \xc3\xa9");
    EXPECT_EQ(ToUtf8(L"abc", 2), "ab");
    EXPECT_EQ(ToUtf8(std::wstring()), "");
}
