/*
 * Tests the UI from layout arithmetic through pointer input to the draw list, with no window: each
 * fixture test drives a UiSystem directly with screen sizes, pointer events and frames, then reads
 * back rectangles, click logs or draw items. UiTest supplies the engine, the system and a root
 * canvas, and its helpers hang elements below that canvas. UiListTest adds a recycled list whose
 * rows log what they are bound to. Pointer calls take effect at once, while changes to plain
 * fields such as a button's interactable flag need a frame before the tint shows them. The screen
 * starts at 1280×720, where the canvas scale is 1, so pixels and canvas units have the same
 * numbers until a test resizes it.
 */
#include "platform/ui.h"
#include "platform/ui_system.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compares each edge value on its own with an absolute tolerance of 0.001. The checks do not stop
// the test, so one bad rectangle reports all its differing values. A failure is reported at these
// lines, so table-driven callers add a trace naming the case.
void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

/// An engine with a UI system, a 1280×720 screen and one root canvas.
class UiTest : public EngineTest {
 protected:
  // The engine comes from the base fixture, so it already exists when the UI system is built on
  // it. The system is registered before the canvas is created.
  UiTest() : ui(engine) {
    engine.addSystem(ui, SystemPriority::UI);
    ui.setScreenSize(1280, 720);
    canvasObject = &engine.createObject("Canvas");
    canvas = &canvasObject->addComponent<Canvas>();
  }

  /// A child element with a rectangle given by its bottom-left corner and size, anchored at the
  /// parent's bottom-left.
  GameObject& element(const std::string& name, Rect r, GameObject* parent = nullptr) {
    // Without a parent the element goes under the root canvas, so siblings are drawn and hit in
    // the order a test creates them.
    GameObject& o = engine.createObject(name, &(parent ? *parent : *canvasObject).transform());
    auto& rt = o.addComponent<RectTransform>();
    // Anchor and pivot are both the bottom-left corner, which makes the rectangle's minimum the
    // anchored position. A child at {50, 50, 100, 100} in a parent at (100, 100) therefore covers
    // 150..250 on both axes of the canvas.
    rt.place({0, 0}, r.size(), r.min(), Vec2{0, 0});
    return o;
  }
  Image& image(const std::string& name, Rect r, GameObject* parent = nullptr) {
    return element(name, r, parent).addComponent<Image>();
  }
  Button& button(const std::string& name, Rect r, std::vector<std::string>& clicks, GameObject* parent = nullptr) {
    GameObject& o = element(name, r, parent);
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    // The name is copied into the handler but the log is held by reference, so the vector must
    // live at least as long as the button can still be clicked.
    b.onClick.add([&clicks, name] { clicks.push_back(name); });
    return b;
  }
  // Presses and releases at one point with no move between, so the gesture cannot become a drag.
  void tapAt(Vec2 p, int pointer = 1) {
    ui.pointerDown(pointer, p);
    ui.pointerUp(pointer, p);
  }

  UiSystem ui;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Layout

TEST(UiLayout, RectTransformPlacesItsRectangleInTheParent) {
  struct Case {
    const char* what;
    Rect parent;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;
  };
  const Rect screen{0, 0, 1280, 720};
  // Size is the anchor span plus sizeDelta; the pivot then sits at the same fraction of the anchor
  // span, moved by anchoredPosition. For the full stretch: 1280 - 40 = 1240 wide and 720 - 60 =
  // 660 high, pivot at (640 - 10, 360 - 10) = (630, 350), so the corner is (630 - 620, 350 - 330)
  // = (10, 20). In the offset parent the anchors span x 200..400 and meet at y 350, which gives
  // {200, 330, 200, 40}.
  const Case cases[] = {
      {"fixed size at the centre", screen, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
      {"top-left corner, pivot at its own top-left",
       screen,
       {0, 1},
       {0, 1},
       {0, 1},
       {20, -20},
       {200, 80},
       {20, 620, 200, 80}},
      {"right edge, pivot right, moved in",
       screen,
       {1, .5f},
       {1, .5f},
       {1, .5f},
       {-10, 0},
       {100, 100},
       {1170, 310, 100, 100}},
      {"full stretch with insets", screen, {0, 0}, {1, 1}, {.5f, .5f}, {-10, -10}, {-40, -60}, {10, 20, 1240, 660}},
      {"bottom strip: stretches across, fixed height",
       screen,
       {0, 0},
       {1, 0},
       {.5f, 0},
       {0, 10},
       {-40, 60},
       {20, 10, 1240, 60}},
      {"stretch inside an offset parent",
       {100, 200, 400, 300},
       {.25f, .5f},
       {.75f, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 40},
       {200, 330, 200, 40}},
      {"pivot at the bottom-right of a point anchor",
       {100, 200, 400, 300},
       {1, 1},
       {1, 1},
       {1, 0},
       {0, 0},
       {50, 20},
       {450, 500, 50, 20}},
  };
  // One transform serves all cases, so the loop must assign all five inputs each time, or a case
  // would inherit values from the one before. No canvas is needed because layout() is handed the
  // parent's rectangle.
  Engine engine;
  auto& rt = engine.createObject("r").addComponent<RectTransform>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    expectRect(rt.layout(c.parent), c.expected);
  }
}

TEST(UiLayout, OffsetsAreTheEdgesDistancesFromTheAnchors) {
  Engine engine;
  auto& rt = engine.createObject("r").addComponent<RectTransform>();
  rt.anchorMin = {0.2f, 0};
  rt.anchorMax = {0.8f, 1};
  rt.pivot = {0.25f, 0.75f};
  // Anchors and pivot are set first because offsets are relative to them. In a 1000×500 parent the
  // anchors lie at x 200 and 800, so the edges are 205 and 785 (580 wide); vertically they are 10
  // and 480 (470 high).
  rt.setOffsets({5, 10}, {-15, -20});
  EXPECT_NEAR(rt.offsetMin().x, 5, 1e-4f);
  EXPECT_NEAR(rt.offsetMin().y, 10, 1e-4f);
  EXPECT_NEAR(rt.offsetMax().x, -15, 1e-4f);
  EXPECT_NEAR(rt.offsetMax().y, -20, 1e-4f);
  // Whatever the pivot, the edges land at the anchors plus the offsets.
  expectRect(rt.layout({0, 0, 1000, 500}), {205, 10, 580, 470});
}

TEST(UiLayout, CanvasScalesWithTheGeometricMeanOfWidthAndHeight) {
  struct Case {
    Vec2 screen;
    float match, scale;
  };
  // The reference size is 1280×720. A 2560×720 screen has ratios 2 and 1: match 0 takes the
  // width's 2, match 1 the height's 1, and 0.5 gives √(2·1) ≈ 1.414, where an arithmetic mean
  // would give 1.5. A zero width yields 1, not 0, so dividing by the scale stays possible before
  // the screen size is known.
  const Case cases[] = {
      {{1280, 720}, 0.5f, 1}, {{2560, 1440}, 0.5f, 2}, {{1920, 1080}, 0.5f, 1.5f}, {{2560, 720}, 0.5f, std::sqrt(2.0f)},
      {{2560, 720}, 0, 2},    {{2560, 720}, 1, 1},     {{0, 720}, 0.5f, 1},  // no screen yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    EXPECT_NEAR(Canvas::scaleFor(c.screen, c.match), c.scale, 1e-4f);
  }
}

TEST_F(UiTest, AnchoredElementsFollowTheScreenAndScaleWithIt) {
  GameObject& corner = engine.createObject("corner", &canvasObject->transform());
  auto& rt = corner.addComponent<RectTransform>();
  // With no pivot passed, the anchor is used as the pivot too: the element's own top-right corner
  // lands at (1280 - 20, 720 - 20) = (1260, 700), and its minimum at (1160, 660).
  rt.place({1, 1}, {100, 40}, {-20, -20});  // top-right corner, 20 units in
  expectRect(rt.screenRect(), {1160, 660, 100, 40});
  ui.setScreenSize(2560, 1440);  // the same shape, twice the pixels
  expectRect(rt.screenRect(), {2320, 1320, 200, 80});
  ui.setScreenSize(1600, 720);  // wider: the canvas widens, the corner goes with the edge
  // Only the width ratio differs from 1, so the scale is √1.25 ≈ 1.118 and the canvas measures
  // about 1431×644 units. The check uses canvasRect, in canvas units, where the corner keeps its
  // distances: 120 is the width plus the inset, 60 the height plus the inset. screenRect, used
  // above, is in pixels.
  const float s = std::sqrt(1600.0f / 1280.0f);
  expectRect(rt.canvasRect(), {1600 / s - 120, 720 / s - 60, 100, 40});
}

TEST_F(UiTest, ScaleOfAParentScalesItsChildrenAroundItsPivot) {
  GameObject& panel = element("panel", {100, 100, 400, 200});
  // Moving the pivot to the centre changes what anchoredPosition refers to, so both are set
  // together; the panel still covers {100, 100, 400, 200} before it is scaled.
  panel.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  panel.getComponent<RectTransform>()->anchoredPosition = {300, 200};  // centre (300, 200)
  GameObject& child = element("child", {0, 0, 100, 100}, &panel);      // the panel's bottom-left corner
  // Halving around (300, 200) moves the panel's corner from (100, 100) to (300 - 100, 200 - 50) =
  // (200, 150), and the child's 100-unit sides become 50.
  panel.transform().localScale = {0.5f, 0.5f, 1};
  expectRect(child.getComponent<RectTransform>()->canvasRect(), {200, 150, 50, 50});

  Vec2 local;
  // The point is 25 units from the child's pivot at (200, 150) on each axis; dividing by the
  // inherited scale of 0.5 gives 50 in the child's own units.
  ASSERT_TRUE(child.getComponent<RectTransform>()->screenToLocal({225, 175}, local));
  EXPECT_NEAR(local.x, 50, 1e-3f);  // its centre, from its pivot (bottom-left), in its own units
  EXPECT_NEAR(local.y, 50, 1e-3f);

  // A zero scale has no inverse, so the conversion must report failure instead of dividing by it.
  // Callers have to check the result before using the local point.
  panel.transform().localScale = {0, 0, 1};  // shrunk away for a frame: nothing to hit or convert
  EXPECT_TRUE(child.getComponent<RectTransform>()->canvasRect().empty());
  EXPECT_FALSE(child.getComponent<RectTransform>()->screenToLocal({225, 175}, local));
}

// ---------------------------------------------------------------------------------------------
// Pointer routing

TEST_F(UiTest, PointerGoesToTheTopmostElement) {
  std::vector<std::string> clicks;
  GameObject& back = button("back", {100, 100, 300, 300}, clicks).gameObject();
  button("child", {50, 50, 100, 100}, clicks, &back);  // (150..250) inside back, drawn after it
  button("sibling", {200, 200, 300, 300}, clicks);     // a later sibling of back, on top of both

  // The draw order is back, child, sibling: a parent comes before its children, and a whole
  // subtree before the next sibling. The hit goes to the last drawn element that contains the
  // point, so at (230, 230), where all three overlap, sibling wins.
  tapAt({120, 120});  // back only
  tapAt({160, 160});  // child over its parent
  tapAt({230, 230});  // sibling over back's child
  tapAt({450, 450});  // sibling only
  tapAt({50, 50});    // nothing
  EXPECT_THAT(clicks, ElementsAre("back", "child", "sibling", "sibling"));
  // The tap on empty canvas added no click, and the raycast confirms that the root canvas is not
  // itself a target.
  EXPECT_EQ(ui.raycast({50, 50}), nullptr);
}

TEST_F(UiTest, WhatLetsThePointerThroughAndWhatBlocksIt) {
  // A button below, and over it a cover made one way or another: a cover that lets the pointer
  // through gives the click to the button; one that blocks swallows it.
  struct Case {
    const char* what;
    // Receives a cover that already has a default Image, which blocks when left alone, so each
    // case changes just what it is about.
    std::function<void(GameObject& cover)> make;
    bool reachesButton;
  };
  const Case cases[] = {
      {"an image on top blocks", [](GameObject&) {}, false},
      {"an invisible image still blocks", [](GameObject& c) { c.getComponent<Image>()->color.a = 0; }, false},
      {"a disabled image lets through", [](GameObject& c) { c.getComponent<Image>()->setEnabled(false); }, true},
      {"raycastTarget off lets through", [](GameObject& c) { c.getComponent<Image>()->raycastTarget = false; }, true},
      {"an inactive object lets through", [](GameObject& c) { c.setActive(false); }, true},
      {"a group that does not block lets through",
       [](GameObject& c) { c.addComponent<CanvasGroup>().blocksRaycasts = false; }, true},
      {"a text label lets through",
       [](GameObject& c) {
         // The image has to be off here, or it would block the pointer itself and hide what the
         // label does.
         c.getComponent<Image>()->setEnabled(false);
         c.addComponent<Text>().text = "label";
       },
       true},
      {"a non-interactable button blocks and does not click",
       [](GameObject& c) { c.addComponent<Button>().interactable = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> clicks;
    Button& below = button("below", {0, 0, 200, 200}, clicks);
    GameObject& cover = element("cover", {0, 0, 200, 200});
    cover.addComponent<Image>();
    c.make(cover);
    tapAt({100, 100});
    EXPECT_EQ(clicks.size(), c.reachesButton ? 1u : 0u);
    // The button's handler refers to this iteration's click log, so the button is destroyed before
    // the log goes out of scope. The frame that follows gives the engine a step to finish with the
    // pair, since the next case puts its own button and cover in the same place.
    engine.destroy(below.gameObject());
    engine.destroy(cover);
    frames(1);
  }
}

TEST_F(UiTest, ClickNeedsTheReleaseOverThePressedButton) {
  std::vector<std::string> clicks;
  Button& a = button("a", {0, 0, 100, 100}, clicks);
  button("b", {200, 0, 100, 100}, clicks);
  ui.pointerDown(1, {50, 50});
  EXPECT_TRUE(a.isPressed());
  // The pointer ends over b, but b was never pressed and a is no longer under it, so neither
  // clicks. The release is still delivered to a, because otherwise it would stay pressed.
  ui.pointerMove(1, {250, 50});
  ui.pointerUp(1, {250, 50});
  EXPECT_FALSE(a.isPressed());  // the release went to the pressed button
  EXPECT_THAT(clicks, IsEmpty());
  ui.pointerDown(1, {50, 50});
  // Leaving the button does not cancel the press; what counts is where the release happens.
  // Nothing here handles drags, so even a 200-pixel detour leaves the press a press, unlike in the
  // list, where a long move turns into scrolling.
  ui.pointerMove(1, {250, 50});
  ui.pointerMove(1, {60, 50});  // back over it
  ui.pointerUp(1, {60, 50});
  EXPECT_THAT(clicks, ElementsAre("a"));
}

TEST_F(UiTest, ButtonStatesTintItsImage) {
  std::vector<std::string> clicks;
  Button& b = button("b", {0, 0, 100, 100}, clicks);
  Image& img = *b.gameObject().getComponent<Image>();
  // The first tint is applied during a frame. The pointer calls below change it immediately and
  // need no frame, while the interactable flag is a plain field that is picked up by the next one.
  frames(1);
  EXPECT_EQ(img.tint(), b.colors.normal);
  ui.pointerMove(UiSystem::kMousePointer, {50, 50});
  EXPECT_EQ(img.tint(), b.colors.highlighted);
  ui.pointerDown(UiSystem::kMousePointer, {50, 50});
  EXPECT_EQ(img.tint(), b.colors.pressed);
  ui.pointerUp(UiSystem::kMousePointer, {50, 50});
  EXPECT_EQ(img.tint(), b.colors.highlighted);  // the mouse stays over it
  // Finger 3 touches the button while the mouse still hovers over it. If the lifted finger went on
  // counting as a hover, the button would stay highlighted after the mouse moves away and the next
  // check would fail.
  tapAt({50, 50}, 3);                           // a finger leaves when lifted
  ui.pointerMove(UiSystem::kMousePointer, {500, 500});
  EXPECT_EQ(img.tint(), b.colors.normal);
  b.interactable = false;
  frames(1);
  EXPECT_EQ(img.tint(), b.colors.disabled);
  // The tint multiplies the image's own colour in what is drawn.
  img.color = Color(1, 0, 0, 1);
  const auto& items = ui.buildDrawList().items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].color, Color(1, 0, 0, 1) * b.colors.disabled);
}

TEST_F(UiTest, CanvasGroupLocksItsButtons) {
  std::vector<std::string> clicks;
  GameObject& panel = element("panel", {0, 0, 400, 400});
  auto& group = panel.addComponent<CanvasGroup>();
  Button& b = button("b", {0, 0, 100, 100}, clicks, &panel);
  // The group locks the button without touching the button's own flag, which is why
  // isInteractable() is asked rather than the field. Two identical taps follow and only the second
  // is logged, so the first is neither delivered nor saved up for the unlock.
  group.interactable = false;
  EXPECT_FALSE(b.isInteractable());
  tapAt({50, 50});
  group.interactable = true;
  tapAt({50, 50});
  EXPECT_THAT(clicks, ElementsAre("b"));
}

TEST_F(UiTest, EnterAndExitFollowTheElementUnderThePointer) {
  // Logs hover changes by object name. The log pointer starts null and is set as each element is
  // built, before the first pointer move.
  struct Hover : Component, PointerEnterHandler, PointerExitHandler {
    std::vector<std::string>* log = nullptr;
    void onPointerEnter(PointerEvent&) override { log->push_back("enter " + gameObject().name()); }
    void onPointerExit(PointerEvent&) override { log->push_back("exit " + gameObject().name()); }
  };
  std::vector<std::string> log;
  GameObject& outer = element("outer", {0, 0, 400, 400});
  // Each element needs an Image as well as its handler, as the image is what the pointer hits.
  outer.addComponent<Image>();
  outer.addComponent<Hover>().log = &log;
  GameObject& inner = element("inner", {100, 100, 100, 100}, &outer);
  inner.addComponent<Image>();
  inner.addComponent<Hover>().log = &log;
  GameObject& other = element("other", {500, 0, 100, 100});
  other.addComponent<Image>();
  other.addComponent<Hover>().log = &log;

  ui.pointerMove(0, {50, 50});    // into outer
  // An ancestor of the hit element still counts as hovered, so going from outer to inner enters
  // inner without exiting outer.
  ui.pointerMove(0, {150, 150});  // into inner, still inside outer
  ui.pointerMove(0, {160, 160});  // no change
  // Exits come first and run from the innermost element outwards; then the new element is entered.
  // A receiver that keeps shared hover state can rely on the old element being left before the new
  // one starts.
  ui.pointerMove(0, {550, 50});   // out of both into other
  EXPECT_THAT(log, ElementsAre("enter outer", "enter inner", "exit inner", "exit outer", "enter other"));
}

TEST_F(UiTest, HigherCanvasTakesThePointerAndDisabledCanvasHidesItsTree) {
  std::vector<std::string> clicks;
  button("low", {0, 0, 200, 200}, clicks);
  GameObject& overlayObject = engine.createObject("Overlay");
  auto& overlay = overlayObject.addComponent<Canvas>();
  overlay.sortOrder = 10;
  button("high", {0, 0, 200, 200}, clicks, &overlayObject);
  // Changed after both canvases exist, so the order has to be read when the pointer is routed and
  // not fixed at creation. At 10 against 5 the overlay is still on top.
  canvas->sortOrder = 5;  // the first canvas is still below
  tapAt({100, 100});

  // A canvas below the root switches only its subtree; its object stays active.
  GameObject& layerObject = element("layer", {0, 0, 1280, 720});
  auto& layer = layerObject.addComponent<Canvas>();
  // The button covers x 600..700, clear of both 200-unit buttons. Its layer spans the screen but
  // has no image, so it takes no pointer from the elements below.
  button("control", {600, 0, 100, 100}, clicks, &layerObject);
  layer.setEnabled(false);
  // This tap must be lost: the final log has a single "control", which comes from the tap after
  // the canvas is enabled again.
  tapAt({650, 50});
  EXPECT_EQ(ui.buildDrawList().items.size(), 2u);  // low and high only
  layer.setEnabled(true);
  tapAt({650, 50});
  EXPECT_THAT(clicks, ElementsAre("high", "control"));
}

TEST_F(UiTest, StickStyleReceiverDragsAtOnceWithLocalPositions) {
  // A receiver of its own presses and drags (the on-screen stick) gets every move, no threshold.
  struct Stick : Component, PointerDownHandler, DragHandler, PointerUpHandler {
    std::vector<Vec2> seen;
    bool released = false;
    void onPointerDown(PointerEvent& e) override { note(e); }
    void onDrag(PointerEvent& e) override { note(e); }
    void onPointerUp(PointerEvent&) override { released = true; }
    // Stores a position only if it converts, so a failed conversion shows up as a missing entry in
    // the size check below.
    void note(const PointerEvent& e) {
      Vec2 local;
      if (gameObject().getComponent<RectTransform>()->screenToLocal(e.position, local)) seen.push_back(local);
    }
  };
  GameObject& base = element("stick", {100, 100, 200, 200});  // centre (200, 200)
  base.addComponent<Image>();
  auto& stick = base.addComponent<Stick>();
  // With the pivot in the centre, local positions are offsets from the middle of the stick. The
  // anchored position moves to (200, 200) so the rectangle stays where it was.
  base.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  base.getComponent<RectTransform>()->anchoredPosition = {200, 200};
  ui.pointerDown(2, {200, 200});
  // A move of about three pixels is reported at once. The press gives the first entry, (0, 0),
  // this one (3, 1), and the last (200, 0), which is 100 units beyond the right edge: the pressed
  // element keeps the pointer until release.
  ui.pointerMove(2, {203, 201});
  ui.pointerMove(2, {400, 200});  // dragging on outside its rectangle
  ui.pointerUp(2, {400, 200});
  ASSERT_EQ(stick.seen.size(), 3u);
  EXPECT_EQ(stick.seen[1], Vec2(3, 1));
  EXPECT_EQ(stick.seen[2], Vec2(200, 0));
  EXPECT_TRUE(stick.released);
}

TEST_F(UiTest, SliderFollowsThePointerAndMovesItsFill) {
  GameObject& o = element("slider", {100, 0, 200, 20});
  o.addComponent<Image>();
  GameObject& fill = element("fill", {0, 0, 0, 0}, &o);
  auto& fillRect = *fill.getComponent<RectTransform>();
  // The fill starts stretched over the whole slider, whose value then decides how much of it is
  // covered.
  fillRect.stretch();
  auto& slider = o.addComponent<Slider>();
  slider.fillRect = &fillRect;
  slider.direction = Slider::Direction::RightToLeft;
  std::vector<float> changes;
  slider.onValueChanged.add([&](float v) { changes.push_back(v); });

  // The press alone sets the value: (150 - 100) / 200 = 0.25 from the left, or 0.75 counted from
  // the right. The move to 500 is past the right edge and clamps to 0. The release adds no further
  // notification.
  ui.pointerDown(1, {150, 10});  // a quarter from the left: 0.75 from the right
  ui.pointerMove(1, {500, 10});  // past the left end... of a reversed slider: 0
  ui.pointerUp(1, {500, 10});
  EXPECT_THAT(changes, ElementsAre(0.75f, 0.0f));
  // Skips the listeners but still moves the fill: a quarter of 200 units, measured from the right
  // end at 300, covers 250..300.
  slider.setValueWithoutNotify(0.25f);
  EXPECT_EQ(changes.size(), 2u);
  expectRect(fillRect.canvasRect(), {250, 0, 50, 20});  // the right quarter
  // Values outside the range are clamped, so 7 is stored as 1.
  slider.setValue(7);
  EXPECT_EQ(slider.value(), 1);
}

// ---------------------------------------------------------------------------------------------
// The recycled list

/// A row component that records the indices it is given.
struct RecordingRow : Component, ListItem {
  std::vector<int>* log = nullptr;
  // Stays -1 until the list binds the row for the first time.
  int index = -1;
  // Runs each time the list gives this object an item. A recycled row sees several indices over
  // its life, so the latest is kept for the tap handler and the whole sequence goes to the log.
  void onUpdateItem(int i) override {
    index = i;
    log->push_back(i);
  }
};

class UiListTest : public UiTest {
 protected:
  UiListTest() {
    // A 250-unit viewport of 100-unit rows: three rows in view, the third cut.
    listObject = &element("list", {0, 100, 300, 250});
    listObject->addComponent<Image>().color.a = 0;  // catches drags between rows
    list = &listObject->addComponent<RecycledList>();
    list->rowHeight = 100;
    // The row height and the builder are set before any test gives a count, because setting the
    // count on a visible list builds and binds rows at once. The row gets no RectTransform here,
    // yet the list places it through one, so the list sees to that itself.
    list->rowBuilder = [this](Engine& e) -> GameObject& {
      GameObject& row = e.createObject("row");
      row.addComponent<RecordingRow>().log = &bound;
      GameObject& b = e.createObject("button", &row.transform());
      b.addComponent<RectTransform>().stretch();
      b.addComponent<Image>();
      // Reads the index at the moment of the tap. Capturing it when the row is built would report
      // the wrong item once the row has been recycled.
      b.addComponent<Button>().onClick.add([this, &row] { taps.push_back(row.getComponent<RecordingRow>()->index); });
      return row;
    };
  }
  // Counts rows switched on in their own right. Spare rows are kept but inactive, so this can be
  // lower than the number of row objects.
  int activeRows() const {
    int n = 0;
    for (GameObject* r : list->rowObjects()) n += r->activeSelf() ? 1 : 0;
    return n;
  }

  GameObject* listObject = nullptr;
  RecycledList* list = nullptr;
  // Indices in the order they were bound. Rows hold a pointer to this vector, so tests empty it
  // with clear() and leave the vector itself in place.
  std::vector<int> bound;
  std::vector<int> taps;
};

TEST_F(UiListTest, BindsOnlyTheRowsInViewAndRecyclesThemWhileScrolling) {
  // Five rows make 500 units of content. The 250-unit viewport shows 0..250, which touches rows 0,
  // 1 and 2; the visible range is half open, so it reads (0, 3).
  list->setTotalItemCount(5);  // an odd count
  EXPECT_THAT(bound, ElementsAre(0, 1, 2));
  EXPECT_EQ(list->visibleRange(), std::make_pair(0, 3));
  bound.clear();
  // The viewport now shows 100..350. Rows 1 and 2 keep their objects and are not bound again; only
  // row 3 is new.
  list->setScrollPosition(100);  // rows 1..3 in view
  EXPECT_THAT(bound, ElementsAre(3));
  list->setScrollPosition(1000);  // clamped to the end: 500 - 250
  EXPECT_EQ(list->scrollPosition(), 250);
  // The log was not cleared after the previous scroll, so the 3 is from there and this step bound
  // row 4 alone. The view is 250..500, rows 2 to 4.
  EXPECT_THAT(bound, ElementsAre(3, 4));
  EXPECT_EQ(list->visibleRange(), std::make_pair(2, 5));
  EXPECT_LE(list->rowObjects().size(), 4u);  // never more objects than rows in view plus one
  EXPECT_EQ(activeRows(), 3);
  // The last row sits at the bottom of the viewport.
  expectRect(list->rowObject(4)->getComponent<RectTransform>()->canvasRect(), {0, 100, 300, 100});
  // An item out of view has no row object, so callers of rowObject() must expect null even for a
  // valid index.
  EXPECT_EQ(list->rowObject(0), nullptr);
}

TEST_F(UiListTest, ZeroRowsBindNothingAndParkEveryRow) {
  // With no items from the start the builder is never called, so there are no objects at all.
  // Dropping from two items to none is different: the row objects remain, inactive, and no bind is
  // made.
  list->setTotalItemCount(0);
  EXPECT_THAT(bound, IsEmpty());
  EXPECT_THAT(list->rowObjects(), IsEmpty());
  list->setTotalItemCount(2);
  EXPECT_THAT(bound, ElementsAre(0, 1));
  bound.clear();
  list->setTotalItemCount(0);
  EXPECT_THAT(bound, IsEmpty());
  EXPECT_EQ(activeRows(), 0);
  EXPECT_EQ(list->visibleRange(), std::make_pair(0, 0));
}

TEST_F(UiListTest, NewCountRebindsTheRowsInViewAndKeepsAPositionThatFits) {
  list->setTotalItemCount(7);
  // The view is 300..550, which cuts row 5 in half but still counts it as visible.
  list->setScrollPosition(300);  // rows 3..5
  bound.clear();
  // A new count may come with new data, so rows in view are bound again even though their indices
  // are unchanged. Scrolling, by contrast, leaves such rows alone.
  list->setTotalItemCount(9);  // the position still fits: the same rows, bound again
  EXPECT_EQ(list->scrollPosition(), 300);
  EXPECT_THAT(bound, ElementsAre(3, 4, 5));
  bound.clear();
  // One row is 100 units against a viewport of 250, so the furthest scroll position is 0 and the
  // old 300 is clamped to it.
  list->setTotalItemCount(1);  // shorter than the viewport: back at the top
  EXPECT_EQ(list->scrollPosition(), 0);
  EXPECT_THAT(bound, ElementsAre(0));
  EXPECT_EQ(activeRows(), 1);
}

TEST_F(UiListTest, CountSetWhileHiddenBindsWhenShown) {
  // While hidden the list just remembers the count. Showing it binds the rows immediately, with no
  // frame run in between.
  listObject->setActive(false);
  list->setTotalItemCount(3);
  EXPECT_THAT(bound, IsEmpty());
  listObject->setActive(true);
  EXPECT_THAT(bound, ElementsAre(0, 1, 2));
}

TEST_F(UiListTest, TapHitsTheRowButtonAndADragScrollsInstead) {
  list->setTotalItemCount(6);
  tapAt({150, 300});  // row 0 (top 350 .. 250)
  EXPECT_THAT(taps, ElementsAre(0));
  ui.pointerDown(1, {150, 300});
  ui.pointerMove(1, {150, 305});  // under the drag threshold: still a press
  ui.pointerMove(1, {150, 450});  // dragged up by 150 units
  ui.pointerUp(1, {150, 450});
  EXPECT_THAT(taps, ElementsAre(0));  // the press became a drag: no tap
  // The distance is measured from the press at y 300, so the first 5 units that stayed under the
  // threshold are included: 450 - 300 = 150, not 145.
  EXPECT_EQ(list->scrollPosition(), 150);
  // Rows cut off by the viewport take no pointers outside it: this is below the list.
  tapAt({150, 50});
  EXPECT_THAT(taps, ElementsAre(0));
  // Positive wheel movement goes towards the start of the list, so one notch lowers the scroll
  // position by wheelStep.
  ui.scroll({150, 200}, {0, 1});  // the wheel towards the top
  EXPECT_EQ(list->scrollPosition(), 150 - list->wheelStep);
}

// ---------------------------------------------------------------------------------------------
// The draw list

TEST_F(UiTest, DrawListFollowsHierarchyOrderWithInheritedAlphaAndClip) {
  Image& bg = image("bg", {0, 0, 400, 400});
  GameObject& panel = element("panel", {100, 100, 200, 200});
  panel.addComponent<CanvasGroup>().alpha = 0.5f;
  panel.addComponent<RectMask>();
  // The image covers x 250..350 on the canvas and the panel ends at 300. It is drawn with its full
  // rectangle and the panel's as its clip. The next image starts at 350, beyond the panel, and
  // gives no item.
  Image& inPanel = image("inPanel", {150, 0, 100, 100}, &panel);  // half outside the panel
  image("outside", {250, 250, 100, 100}, &panel).color.a = 0.5f;  // entirely outside: culled
  Image& top = image("top", {0, 0, 50, 50});
  bg.color = Color::hex(0x2a6fdb);

  const auto& items = ui.buildDrawList().items;
  // The panel draws nothing of its own, having no image. Its alpha and clip reach its child but
  // not the siblings before and after it.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].source, &bg.gameObject());
  EXPECT_EQ(items[0].color, Color::hex(0x2a6fdb));
  EXPECT_FALSE(items[0].clipped);
  EXPECT_EQ(items[1].source, &inPanel.gameObject());
  // The image's own alpha of 1 times the group's 0.5.
  EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
  EXPECT_TRUE(items[1].clipped);
  expectRect(items[1].clip, {100, 100, 200, 200});
  EXPECT_EQ(items[2].source, &top.gameObject());
}

/// The first item drawn for an element, or none.
const UiDrawItem* itemOf(const UiDrawList& list, const GameObject& o) {
  for (const auto& item : list.items)
    if (item.source == &o) return &item;
  return nullptr;
}

/// The first item drawn for an element; a failure and an empty item when there is none.
const UiDrawItem& drawn(const UiDrawList& list, const GameObject& o) {
  // Static so that the returned reference stays valid. After a miss the caller goes on with this
  // empty item, and its own checks then fail too without crashing.
  static const UiDrawItem none;
  const UiDrawItem* item = itemOf(list, o);
  if (!item) ADD_FAILURE() << o.name() << " is not drawn";
  return item ? *item : none;
}

/// Its index in the list, or -1.
int indexOf(const UiDrawList& list, const GameObject& o) {
  const UiDrawItem* item = itemOf(list, o);
  // The items are contiguous, so the pointer difference is the position in draw order.
  return item ? static_cast<int>(item - list.items.data()) : -1;
}

/// A metrics of a fixed advance per byte that can be told to measure differently.
struct AdvanceMetrics : TextMetrics {
  float advance = 1;  // times the pixel size
  // "HELLO" at size 20 measures 5 · 20 · 1 = 100, and 200 once the advance is 2; the text cases
  // below expect these widths.
  float width(std::string_view s, int px, bool) const override { return static_cast<float>(s.size()) * px * advance; }
  float lineHeight(int px, bool) const override { return static_cast<float>(px); }
};

// The list is built again at the render step only when something it shows changed: while
// nothing changes (an idle button re-applying its tint, a list checking its viewport) the
// revision stays; after each kind of change it goes up once and the list shows the change.
TEST_F(UiTest, DrawListIsBuiltAgainExactlyWhenWhatItShowsChanges) {
  auto spriteA = std::make_shared<Sprite>(), spriteB = std::make_shared<Sprite>();
  spriteA->name = "a";
  spriteB->name = "b";
  engine.resources().add<Sprite>("a", spriteA);
  engine.resources().add<Sprite>("b", spriteB);

  GameObject& labelObject = element("label", {100, 600, 400, 60});
  Text& label = labelObject.addComponent<Text>();
  label.text = "HELLO";
  label.fontSize = 20;
  Image& bar = image("bar", {100, 500, 400, 40});
  bar.type = Image::Type::Filled;
  Image& icon = image("icon", {100, 400, 50, 50});
  icon.sprite = spriteA;
  // Held by pointer because one case destroys the group. Cases after that one must not use it.
  GameObject& panel = element("panel", {600, 100, 400, 400});
  auto* group = &panel.addComponent<CanvasGroup>();
  Image& inner = image("inner", {0, 0, 100, 100}, &panel);
  GameObject& nested = element("nested", {200, 0, 100, 100}, &panel);
  Canvas& nestedCanvas = nested.addComponent<Canvas>();
  Image& inNested = image("inNested", {0, 0, 50, 50}, &nested);
  std::vector<std::string> clicks;
  // The local variable hides the fixture's helper of the same name, even in its own initialiser,
  // so the call needs this->.
  Button& button = this->button("button", {100, 200, 200, 80}, clicks);
  Image& buttonImage = *button.gameObject().getComponent<Image>();
  GameObject& listObject = element("list", {1100, 100, 100, 250});
  auto& list = listObject.addComponent<RecycledList>();
  list.rowHeight = 100;
  list.rowBuilder = [](Engine& e) -> GameObject& {
    GameObject& row = e.createObject("row");
    row.addComponent<Image>();
    return row;
  };
  list.setTotalItemCount(5);
  GameObject& overlayObject = engine.createObject("overlay");
  Canvas& overlay = overlayObject.addComponent<Canvas>();
  overlay.sortOrder = 1;
  Image& onOverlay = image("onOverlay", {0, 0, 10, 10}, &overlayObject);
  AdvanceMetrics metrics;
  // Filled in by the case that creates the object and used by the next one, which destroys it.
  GameObject* fresh = nullptr;
  float rowY = 0;

  // All the setup above counts as one build, because the list is built at the render step and not
  // at each change.
  frames(1);
  const std::uint64_t first = ui.drawListRevision();
  EXPECT_EQ(first, 1u);
  frames(3);
  ui.pointerMove(UiSystem::kMousePointer, {50, 50});  // over nothing
  frames(1);
  EXPECT_EQ(ui.drawListRevision(), first);
  // Asking for the list directly does not raise the revision when the inputs are the same.
  ui.buildDrawList();  // built on demand, from the same inputs
  EXPECT_EQ(ui.drawListRevision(), first);

  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void(const UiDrawList&)> shows;
  };
  // The cases run in order on one scene and build on each other: hide comes before show, the
  // object is re-parented under a canvas disabled just before, and the alert is shown, pressed,
  // then closed. Moving, removing or inserting a case can break those after it.
  const Case cases[] = {
      {"a text written", [&] { label.text = "WORLD"; },
       [&](const UiDrawList& l) { EXPECT_EQ(drawn(l, labelObject).text, "WORLD"); }},
      {"the text metrics set", [&] { ui.setTextMetrics(&metrics); },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, labelObject).rect.width, 100); }},
      {"the metrics measuring differently, invalidated",
       [&] {
         // The advance lives in the metrics object, outside what the UI compares, so its owner has
         // to invalidate the list after changing it. The cases that change UI fields need no such
         // call.
         metrics.advance = 2;
         ui.invalidateDrawList();
       },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, labelObject).rect.width, 200); }},
      {"a fill amount", [&] { bar.fillAmount = 0.25f; },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, bar.gameObject()).rect.width, 100); }},
      {"a colour", [&] { bar.color = Color(1, 0, 0); },
       [&](const UiDrawList& l) { EXPECT_EQ(drawn(l, bar.gameObject()).color, Color(1, 0, 0)); }},
      {"a rectangle animated", [&] { icon.gameObject().getComponent<RectTransform>()->anchoredPosition.x += 10; },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, icon.gameObject()).rect.x, 110); }},
      {"a scale", [&] { icon.gameObject().transform().localScale = {2, 2, 1}; },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, icon.gameObject()).rect.width, 100); }},
      {"a sprite swapped", [&] { icon.sprite = spriteB; },
       [&](const UiDrawList& l) { EXPECT_EQ(drawn(l, icon.gameObject()).sprite, spriteB); }},
      {"an object hidden", [&] { icon.gameObject().setActive(false); },
       [&](const UiDrawList& l) { EXPECT_EQ(itemOf(l, icon.gameObject()), nullptr); }},
      {"an object shown", [&] { icon.gameObject().setActive(true); },
       [&](const UiDrawList& l) { EXPECT_NE(itemOf(l, icon.gameObject()), nullptr); }},
      {"a component disabled", [&] { bar.setEnabled(false); },
       [&](const UiDrawList& l) { EXPECT_EQ(itemOf(l, bar.gameObject()), nullptr); }},
      {"a component enabled", [&] { bar.setEnabled(true); },
       [&](const UiDrawList& l) { EXPECT_NE(itemOf(l, bar.gameObject()), nullptr); }},
      {"a group's alpha", [&] { group->alpha = 0.5f; },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, inner.gameObject()).color.a, 0.5f); }},
      {"a component destroyed", [&] { engine.destroy(*group); },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, inner.gameObject()).color.a, 1); }},
      {"a component added", [&] { panel.addComponent<RectMask>(); },
       [&](const UiDrawList& l) { EXPECT_TRUE(drawn(l, inner.gameObject()).clipped); }},
      {"a canvas inside disabled", [&] { nestedCanvas.setEnabled(false); },
       [&](const UiDrawList& l) { EXPECT_EQ(itemOf(l, inNested.gameObject()), nullptr); }},
      {"an object re-parented", [&] { icon.gameObject().transform().setParent(&nested.transform(), false); },
       [&](const UiDrawList& l) { EXPECT_EQ(itemOf(l, icon.gameObject()), nullptr); }},  // under the hidden canvas
      {"the pointer hovering a button", [&] { ui.pointerMove(UiSystem::kMousePointer, {200, 240}); },
       [&](const UiDrawList& l) { EXPECT_EQ(drawn(l, buttonImage.gameObject()).color, button.colors.highlighted); }},
      {"the pointer pressing it", [&] { ui.pointerDown(UiSystem::kMousePointer, {200, 240}); },
       [&](const UiDrawList& l) { EXPECT_EQ(drawn(l, buttonImage.gameObject()).color, button.colors.pressed); }},
      {"an object created",
       [&] {
         fresh = &image("fresh", {900, 600, 30, 30}).gameObject();
       },
       [&](const UiDrawList& l) { EXPECT_NE(itemOf(l, *fresh), nullptr); }},
      {"an object destroyed", [&] { engine.destroy(*fresh); },
       [&](const UiDrawList& l) {
         // The object is gone, so its pointer is not used for a lookup. It is recognised by x 900,
         // where no other element of this scene stands.
         for (const auto& item : l.items) EXPECT_NE(item.rect.x, 900) << "a quad of the destroyed object";
       }},
      {"a list scrolled",
       [&] {
         // Taken before scrolling, since the list read afterwards shows the new place. At position
         // 60 the view is 60..310, so row 1 is visible both times and moves up by exactly 60.
         rowY = drawn(ui.drawList(), *list.rowObject(1)).rect.y;
         list.setScrollPosition(60);
       },
       [&](const UiDrawList& l) { EXPECT_FLOAT_EQ(drawn(l, *list.rowObject(1)).rect.y, rowY + 60); }},
      {"the canvases' order", [&] { overlay.sortOrder = -1; },
       [&](const UiDrawList& l) { EXPECT_LT(indexOf(l, onOverlay.gameObject()), indexOf(l, labelObject)); }},
      {"the screen size", [&] { ui.setScreenSize(2560, 1440); },
       [&](const UiDrawList& l) {
         EXPECT_EQ(l.screenSize, (Vec2{2560, 1440}));
         // Twice the screen in both directions gives a scale of 2, so font size 20 is drawn at 40
         // pixels.
         EXPECT_EQ(drawn(l, labelObject).pixelSize, 40);
       }},
      {"the alert shown", [&] { NativeAlert::instance().show("Title", "Message", "OK", ""); },
       [&](const UiDrawList& l) {
         EXPECT_TRUE(std::any_of(l.items.begin(), l.items.end(),
                                 [](const UiDrawItem& i) { return i.modal && i.text == "Title"; }));
       }},
      {"the alert's button pressed",
       [&] {
         const auto layout = ui.modal()->layout(ui.screenSize(), ui.textMetrics());
         // Only pressed, not released, so the alert stays open and shows its pressed colour. The
         // next case closes it by button name.
         ui.pointerDown(1, layout.buttons[0].center());
       },
       [&](const UiDrawList& l) {
         const auto layout = ui.modal()->layout(ui.screenSize(), ui.textMetrics());
         const auto quad = std::find_if(l.items.begin(), l.items.end(), [&](const UiDrawItem& i) {
           return i.modal && i.kind == UiDrawItem::Kind::Quad && i.rect == layout.buttons[0];
         });
         // Must stop the case here, since the line below dereferences the iterator.
         ASSERT_NE(quad, l.items.end());
         EXPECT_EQ(quad->color, Color::hex(0xf07a34) * Color(0.78f, 0.78f, 0.78f));
       }},
      {"the alert closed", [&] { EXPECT_TRUE(ui.modal()->pressButton("OK")); },
       [&](const UiDrawList& l) {
         EXPECT_TRUE(std::none_of(l.items.begin(), l.items.end(), [](const UiDrawItem& i) { return i.modal; }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = ui.drawListRevision();
    c.change();
    frames(1);
    // Exactly one more: no rise means the change went unnoticed, and two would mean a needless
    // build. It is fatal because later cases depend on this one's state.
    ASSERT_EQ(ui.drawListRevision(), before + 1);
    c.shows(ui.drawList());
    // A second, idle frame catches a change that keeps marking the list as out of date.
    frames(1);
    EXPECT_EQ(ui.drawListRevision(), before + 1) << "built again with nothing changed";
  }
  // The metrics are local to this test while the UI system belongs to the fixture and outlives
  // them, so the pointer is taken back before they go.
  ui.setTextMetrics(nullptr);
}

TEST_F(UiTest, SlicedImageKeepsItsCornersAndFilledImageCropsItsPicture) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "frame";
  sprite->size = {64, 64};
  sprite->border = {16, 8, 16, 24};  // left, bottom, right, top
  engine.resources().add<Sprite>("frame", sprite);

  Image& sliced = image("sliced", {0, 0, 300, 100});
  ASSERT_TRUE(sliced.setSprite("frame"));
  sliced.type = Image::Type::Sliced;
  // A copy, so these items stay as they are while the image is changed and the list is built again
  // below.
  auto items = ui.buildDrawList().items;
  // Nine pieces, row by row from the bottom-left: 0 is that corner, 4 the middle and 8 the
  // top-right. The middle is what the borders leave: 300 - 16 - 16 = 268 by 100 - 8 - 24 = 68.
  ASSERT_EQ(items.size(), 9u);
  expectRect(items[0].rect, {0, 0, 16, 8});  // bottom-left corner: natural size
  // Texture v runs down from the top of the picture, so the bottom 8 of 64 rows start at 56/64,
  // while the top-right corner below starts at v = 0. Horizontally 16/64 is 0.25.
  expectRect(items[0].uv, {0, 56.0f / 64, 0.25f, 8.0f / 64});
  expectRect(items[4].rect, {16, 8, 268, 68});   // the middle stretches
  expectRect(items[8].rect, {284, 76, 16, 24});  // top-right corner
  expectRect(items[8].uv, {0.75f, 0, 0.25f, 24.0f / 64});

  sliced.type = Image::Type::Filled;
  sliced.fillOrigin = 1;  // a bar that empties towards the right
  // A quarter of 300 is 75, kept at the right end, so it starts at 225. The texture is cropped by
  // the same fraction and not squeezed: u runs from 0.75 to 1.
  sliced.fillAmount = 0.25f;
  items = ui.buildDrawList().items;
  ASSERT_EQ(items.size(), 1u);
  expectRect(items[0].rect, {225, 0, 75, 100});
  expectRect(items[0].uv, {0.75f, 0, 0.25f, 1});
  // The pivot is the left edge at x 0, so 225..300 becomes -300..-225. The rectangle keeps a
  // positive width and the flip goes into the texture: u starts at 1 and runs back by 0.25.
  sliced.gameObject().transform().localScale = {-1, 1, 1};  // mirrored around its pivot
  items = ui.buildDrawList().items;
  ASSERT_EQ(items.size(), 1u);
  expectRect(items[0].rect, {-300, 0, 75, 100});  // the kept quarter is now the left end
  expectRect(items[0].uv, {1, 0, -0.25f, 1});
  // An empty fill gives no item at all, rather than a quad of zero width.
  sliced.fillAmount = 0;
  EXPECT_THAT(ui.buildDrawList().items, IsEmpty());

  // Created before the failing call so that the warning is captured. A failed lookup also clears
  // the sprite name, so the earlier "frame" does not survive it.
  LogCapture logs;
  EXPECT_FALSE(sliced.setSprite("no-such-sprite"));
  EXPECT_EQ(sliced.spriteName(), "");
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Sprite no-such-sprite not found"));
}

TEST_F(UiTest, TextWrapsAndAlignsInWholePixelSizes) {
  GameObject& o = element("label", {100, 100, 250, 200});
  Text& t = o.addComponent<Text>();
  t.text = "one two three four five six";
  t.fontSize = 20;
  t.alignment = TextAnchor::UpperRight;
  // The expected line height comes from these metrics, so the test relies on the UI measuring in
  // the same way when no metrics have been set on it.
  ApproxTextMetrics m;
  const float lh = m.lineHeight(20, false);
  auto items = ui.buildDrawList().items;
  std::vector<std::string> lines;
  for (const auto& i : items) lines.push_back(i.text);
  // 11.6 px a character: "one two three four" is 18 characters (209 px), one more word is too much.
  EXPECT_THAT(lines, ElementsAre("one two three four", "five six"));
  // Upper right means the lines end at 100 + 250 = 350 and the first one touches the top at 100 +
  // 200 = 300. The second hangs one line height below.
  EXPECT_FLOAT_EQ(items[0].rect.xMax(), 350);
  EXPECT_FLOAT_EQ(items[0].rect.yMax(), 300);
  EXPECT_FLOAT_EQ(items[1].rect.yMax(), 300 - lh);

  // Twice the screen: twice the pixels, so the same lines at size 40.
  ui.setScreenSize(2560, 1440);
  t.alignment = TextAnchor::MiddleCenter;
  items = ui.buildDrawList().items;
  // The width available doubles together with the glyphs: 18 characters take about 418 of 500
  // pixels and 23 would take about 534, so the break stays in the same place.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].pixelSize, 40);
  EXPECT_NEAR(items[0].rect.center().x, 450, 1e-3f);
  // Centring applies to the block as a whole: the midpoint between the top of the first line and
  // the bottom of the last is the element's centre, (100 + 100) · 2 = 400 pixels.
  EXPECT_NEAR((items[0].rect.yMax() + items[1].rect.y) * 0.5f, 400, 1e-3f);

  // An empty line between two breaks is kept as an empty entry, so blank lines take up height.
  EXPECT_THAT(wrapText("a\n\nb", 1000, m, 20, false), ElementsAre("a", "", "b"));
  // A single word wider than the limit is left whole and overflows; lines break between words, not
  // inside them.
  EXPECT_THAT(wrapText("unbreakable", 10, m, 20, false), ElementsAre("unbreakable"));
}

}  // namespace
}  // namespace qv::test
