// The component model under the layouts: ownership, names, child order and
// alignment of children.

#include "toolkit/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestravo::toolkit {
namespace {

// Records its destruction so that tests can see who freed whom, and when.
class Probe : public TGraphicControl {
 public:
  // The log is held by reference, so a test must declare its vector before the probe or the
  // probe's owner. Declared later, it would be gone when the probe's destructor writes to it.
  explicit Probe(std::vector<std::string>& log) : log_(log) {}
  // The base class is still whole while this body runs, so Name() can be read here. An unnamed
  // probe logs an empty string.
  ~Probe() override { log_.push_back(Name()); }

 private:
  std::vector<std::string>& log_;
};

class Box : public TWinControl {};

TEST(ComponentTest, OwnerFreesItsComponentsLastInsertedFirst) {
  std::vector<std::string> log;
  {
    // The inner block ends the owner's life while the log still exists, so the final check can see
    // what its destructor freed.
    TComponent owner;
    NewComponent<Probe>(owner, log).SetName("a");
    NewComponent<Probe>(owner, log).SetName("b");
    auto& c = NewComponent<Probe>(owner, log);
    c.SetName("c");
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.FindComponent("b")->Name(), "b");
    EXPECT_EQ(c.Owner(), &owner);
    // Taken back, a component is the caller's to free.
    std::unique_ptr<TComponent> taken = owner.RemoveComponent(c);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Owner(), nullptr);
    // The test frees the probe itself, which logs "c" at once. If the owner still held it, the
    // final log would not be just c, b, a.
    taken.reset();
    EXPECT_EQ(log, std::vector<std::string>{"c"});
  }
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(ComponentTest, NamesAreUniqueUnderOneOwner) {
  TComponent owner;
  auto& a = NewComponent<TComponent>(owner);
  auto& b = NewComponent<TComponent>(owner);
  a.SetName("PRLabel1");
  // A try block rather than EXPECT_THROW, because the message text is checked as well as the type.
  try {
    b.SetName("PRLabel1");
    FAIL() << "a taken name was accepted";
  } catch (const EComponentError& e) {
    // The message is compared as single bytes: E9 is é and E0 is à in Latin-1. A hex escape takes
    // in every hex digit after it, so a letter from a to f must not directly follow one.
    EXPECT_EQ(e.Message(), "Un composant nomm\xE9 PRLabel1 existe d\xE9j\xE0");
  }
  // A refused name leaves the component as it was, here still unnamed, and it can then take a free
  // name.
  EXPECT_EQ(b.Name(), "");
  b.SetName("PRLabel2");
  EXPECT_EQ(owner.FindComponent("PRLabel2"), &b);
  // The lookup is case-sensitive.
  EXPECT_EQ(owner.FindComponent("prlabel2"), nullptr);
}

TEST(ComponentTest, ChildSequenceHoldsGraphicChildrenFirstEachInInsertionOrder) {
  std::vector<std::string> log;
  TComponent owner;
  auto& parent = NewComponent<Box>(owner);
  auto& w1 = NewComponent<Box>(owner);
  auto& g1 = NewComponent<Probe>(owner, log);
  auto& w2 = NewComponent<Box>(owner);
  auto& g2 = NewComponent<Probe>(owner, log);
  // Parents are set in the order w1, g1, w2, g2, mixing the two kinds, so plain insertion order
  // would fail the comparison with g1, g2, w1, w2.
  w1.SetParent(&parent);
  g1.SetParent(&parent);
  w2.SetParent(&parent);
  g2.SetParent(&parent);
  const std::vector<TControl*> expected{&g1, &g2, &w1, &w2};
  // Stops the test on a wrong count, before the loop asks for an index that may not exist.
  ASSERT_EQ(parent.ControlCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(parent.Controls(i), expected[static_cast<size_t>(i)]) << i;

  // Moving a child elsewhere takes it out; coming back puts it at the end of its group.
  g1.SetParent(&w1);
  g1.SetParent(&parent);
  EXPECT_EQ(parent.Controls(0), &g2);
  EXPECT_EQ(parent.Controls(1), &g1);
  // A control cannot become its own ancestor.
  EXPECT_THROW(parent.SetParent(&w1), EInvalidOperation);
}

TEST(ComponentTest, FreeingAParentOrAChildKeepsTheOtherConsistent) {
  std::vector<std::string> log;
  TComponent owner;
  auto& child = NewComponent<Probe>(owner, log);
  {
    // The parent belongs to this block and the child to the owner. The parent's end must clear the
    // child's link without freeing the child, which is read right after.
    auto parent = std::make_unique<Box>();
    child.SetParent(parent.get());
  }
  EXPECT_EQ(child.Parent(), nullptr);

  // The reverse case: the child dies first and must take itself off the list of a parent that
  // lives on.
  Box parent;
  {
    auto lone = std::make_unique<Probe>(log);
    lone->SetParent(&parent);
    EXPECT_EQ(parent.ControlCount(), 1);
  }
  EXPECT_EQ(parent.ControlCount(), 0);
}

// The three vectors run in parallel and need equal lengths, since the test indexes them all by the
// position in aligns without a check.
struct AlignCase {
  const char* name;
  std::vector<TAlign> aligns;      // children, in insertion order
  std::vector<TRect> startBounds;  // their bounds before alignment
  std::vector<TRect> expected;     // their bounds after alignment in a 200 x 100 parent
};

// Test names and messages show the case by its name, not by its bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class AlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, PlacesChildrenByTheToolkitRules) {
  const AlignCase& c = GetParam();
  Box parent;
  parent.SetBounds(0, 0, 200, 100);
  std::vector<std::unique_ptr<Box>> children;
  for (size_t i = 0; i < c.aligns.size(); ++i) {
    auto child = std::make_unique<Box>();
    const TRect& b = c.startBounds[i];
    // Bounds are set before the parent and the alignment, so the child enters the layout from its
    // listed start position.
    child->SetBounds(b.Left, b.Top, b.Width(), b.Height());
    child->SetParent(&parent);
    child->SetAlign(c.aligns[i]);
    children.push_back(std::move(child));
  }
  // Checked only once all children are in place, because a later child can still move an earlier
  // one: a client child fills the parent until the sides arrive.
  for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->BoundsRect(), c.expected[i]) << i;
}

// Bounds takes a width and a height, Rect takes edges. With all sides present, top and bottom go
// first across the full width, leaving 10 to 85; left and right then leave 20 to 175 for the
// client, although it was inserted first. In the case of two tops, the first child has already
// moved from 50 to 0 when the second is aligned at 5, so the second goes below it.
INSTANTIATE_TEST_SUITE_P(
    Sides, AlignTest,
    ::testing::Values(AlignCase{"ClientFillsTheParent", {alClient}, {Bounds(5, 5, 10, 10)}, {Rect(0, 0, 200, 100)}},
                      AlignCase{"TopKeepsItsHeight", {alTop}, {Bounds(5, 50, 10, 20)}, {Rect(0, 0, 200, 20)}},
                      AlignCase{"BottomKeepsItsHeight", {alBottom}, {Bounds(5, 5, 10, 20)}, {Rect(0, 80, 200, 100)}},
                      AlignCase{"LeftKeepsItsWidth", {alLeft}, {Bounds(50, 5, 30, 20)}, {Rect(0, 0, 30, 100)}},
                      AlignCase{"RightKeepsItsWidth", {alRight}, {Bounds(5, 5, 30, 20)}, {Rect(170, 0, 200, 100)}},
                      AlignCase{"ClientTakesWhatTheSidesLeave",
                                {alClient, alLeft, alTop, alBottom, alRight},
                                {Bounds(0, 0, 1, 1), Bounds(0, 0, 20, 1), Bounds(0, 0, 1, 10), Bounds(0, 0, 1, 15),
                                 Bounds(0, 0, 25, 1)},
                                {Rect(20, 10, 175, 85), Rect(0, 10, 20, 85), Rect(0, 0, 200, 10), Rect(0, 85, 200, 100),
                                 Rect(175, 10, 200, 85)}},
                      AlignCase{"TwoTopsStackInTheirVerticalOrder",
                                {alTop, alTop},
                                {Bounds(0, 50, 1, 10), Bounds(0, 5, 1, 30)},
                                {Rect(0, 0, 200, 10), Rect(0, 10, 200, 40)}}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

// A plain test that doesn't use the fixture class. The table's tests run under the name
// Sides/AlignTest, so the two suites don't clash.
TEST(AlignTest, ResizingTheParentOrTheChildRealigns) {
  Box parent;
  parent.SetBounds(0, 0, 200, 100);
  Box top;
  top.SetBounds(0, 0, 10, 20);
  top.SetParent(&parent);
  top.SetAlign(alTop);
  // No realign call follows: the parent's resize alone must stretch the child to 300.
  parent.SetWidth(300);
  EXPECT_EQ(top.BoundsRect(), Rect(0, 0, 300, 20));
  // Only the height is free for a top-aligned child.
  top.SetBounds(40, 40, 50, 35);
  EXPECT_EQ(top.BoundsRect(), Rect(0, 0, 300, 35));
  // Hidden children are left out of the layout.
  Box client;
  client.SetParent(&parent);
  client.SetAlign(alClient);
  // The client starts at 35, the height the top child has just been given.
  EXPECT_EQ(client.BoundsRect(), Rect(0, 35, 300, 100));
  top.SetVisible(false);
  EXPECT_EQ(client.BoundsRect(), Rect(0, 0, 300, 100));
}

TEST(PanelTest, BevelsAndBorderShrinkTheAreaOfAlignedChildren) {
  TCustomPanel panel;
  panel.SetBounds(0, 0, 100, 50);
  Box child;
  child.SetParent(&panel);
  child.SetAlign(alClient);
  EXPECT_EQ(child.BoundsRect(), Rect(1, 1, 99, 49));  // the default raised bevel, 1 pixel
  panel.SetBevelInner(bvLowered);
  panel.SetBevelWidth(2);
  panel.SetBorderWidth(3);
  // Each edge loses both bevels and the border: 2 + 2 + 3 = 7, so the child ends at 100 - 7 = 93
  // and 50 - 7 = 43.
  EXPECT_EQ(child.BoundsRect(), Rect(7, 7, 93, 43));
  panel.SetBevelOuter(bvNone);
  panel.SetBevelInner(bvNone);
  // With both bevels off, the bevel width of 2 no longer counts and only the border of 3 remains.
  EXPECT_EQ(child.BoundsRect(), Rect(3, 3, 97, 47));
}

}  // namespace
}  // namespace kestravo::toolkit
