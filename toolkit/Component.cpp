/*
 * Keeps two separate structures: an ownership list, in which a component holds and destroys
 * others, and a parent tree of plain pointers, which decides layout and painting. Changes to
 * bounds, alignment, visibility or bevels lead to Realign, which hands out the client area side by
 * side, and to Invalidate, which reports to the root of the tree. Painting walks the same tree
 * from a control down, moving the origin and narrowing the clip at each level.
 */
#include "toolkit/Component.h"

#include "toolkit/Painter.h"

#include <algorithm>

namespace kestravo::toolkit {

// ---------------------------------------------------------------- TComponent

TComponent::~TComponent() {
  // The last inserted goes first, so later components never outlive earlier ones they may use.
  while (!components_.empty()) {
    // Taken off the list and cut from its owner before it is destroyed, so its destructor never
    // runs while the list still holds it.
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last->owner_ = nullptr;
    last.reset();
  }
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  // Names are unique within one owner, but any number of components may be unnamed.
  if (!name.empty() && owner_ != nullptr && owner_->FindComponent(name) != nullptr) {
    // The accents are single bytes, not UTF-8. A hex escape swallows every hex digit after it, so
    // a reworded text may need its literal split.
    throw EComponentError("Un composant nomm\xE9 " + name + " existe d\xE9j\xE0");
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const auto& component : components_) {
    if (component->name_ == name) return component.get();
  }
  return nullptr;
}

TComponent& TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (!component) throw EComponentError("InsertComponent --component is null.");
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr) {
    throw EComponentError("Un composant nomm\xE9 " + component->name_ + " existe d\xE9j\xE0");
  }
  // Taken before the move below empties the pointer; the object itself stays where it is, so the
  // reference remains valid.
  TComponent& result = *component;
  if (component->owner_ != nullptr) {
    // A component held by a unique_ptr cannot also sit in another owner's list.
    throw EComponentError("InsertComponent --component already has an owner.");
  }
  component->owner_ = this;
  components_.push_back(std::move(component));
  return result;
}

// Hands ownership to the caller, who destroys the component by dropping the result. A component
// this one does not own gives null and changes nothing.
std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent& component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const std::unique_ptr<TComponent>& c) { return c.get() == &component; });
  if (it == components_.end()) return nullptr;
  std::unique_ptr<TComponent> result = std::move(*it);
  components_.erase(it);
  result->owner_ = nullptr;
  return result;
}

// ---------------------------------------------------------------- TControl

TControl::~TControl() {
  if (parent_ != nullptr) parent_->RemoveControl(*this);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Only an aligned control affects its siblings' places. During the parent's own layout pass the
  // new bounds come from that pass, so no other is asked for.
  if (parent_ != nullptr && align_ != alNone && !parent_->aligning_) parent_->Realign();
  Invalidate();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Climbs from the new parent to the root, which rejects both the control itself and any of its
  // descendants. Done before the old parent is left, so a refused call changes nothing.
  for (TWinControl* p = parent; p != nullptr; p = p->Parent()) {
    if (p == this) throw EInvalidOperation("Un contr\xF4le ne peut pas \xEAtre son propre parent");
  }
  if (parent_ != nullptr) parent_->RemoveControl(*this);
  if (parent != nullptr) parent->InsertControl(*this);
  Invalidate();
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  // Also needed when the new value is alNone: the siblings then take over the space the control
  // gives up.
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  // AlignControls skips hidden controls, so the siblings close the gap or make room again.
  if (parent_ != nullptr && align_ != alNone) parent_->Realign();
  Invalidate();
}

void TControl::Paint(TPainter&) {}

void TControl::Invalidate() {
  ++invalidateCount_;
  // Only the root's handler is called, with the control that changed as its argument; handlers set
  // further down the tree stay silent.
  TControl* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  if (top->onInvalidate_) top->onInvalidate_(*this);
}

TPoint TControl::AbsoluteOrigin() const {
  TPoint origin{left_, top_};
  // Stops before the root, whose own position is left out. A control at (5, 5) in a panel at (10,
  // 20) on a root at (300, 200) gives (15, 25).
  for (const TWinControl* p = parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_) {
    origin.X += p->left_;
    origin.Y += p->top_;
  }
  return origin;
}

// ---------------------------------------------------------------- TWinControl

TWinControl::~TWinControl() {
  // Children are not owned here and may live on. Without this their destructors would call
  // RemoveControl on a parent that is gone.
  for (TControl* child : graphicChildren_) child->parent_ = nullptr;
  for (TControl* child : windowedChildren_) child->parent_ = nullptr;
  graphicChildren_.clear();
  windowedChildren_.clear();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EInvalidOperation("Controls --index out of range.");
  const auto i = static_cast<size_t>(index);
  // Graphic children come first, so PaintControlTree draws windowed ones over them. With two
  // graphic and three windowed children, index 3 is the second windowed one.
  if (i < graphicChildren_.size()) return graphicChildren_[i];
  return windowedChildren_[i - graphicChildren_.size()];
}

// Checks neither for a cycle nor for an earlier parent; SetParent deals with both before it calls
// this.
void TWinControl::InsertControl(TControl& control) {
  (control.IsWindowed() ? windowedChildren_ : graphicChildren_).push_back(&control);
  control.parent_ = this;
  if (control.align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl& control) {
  // Both lists: a control being destroyed no longer knows whether it was windowed.
  for (auto* list : {&graphicChildren_, &windowedChildren_}) {
    list->erase(std::remove(list->begin(), list->end(), &control), list->end());
  }
  control.parent_ = nullptr;
  if (control.align_ != alNone) Realign();
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Compared before the base call overwrites the old size. A mere move needs no layout, since
  // children are placed relative to this control.
  const bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized) Realign();
}

void TWinControl::Realign() {
  // A request made during a pass is dropped, not queued.
  if (aligning_) return;
  aligning_ = true;
  try {
    TRect rect = ClientRect();
    AlignControls(rect);
  } catch (...) {
    // Left set, the flag would turn every later Realign into a no-op.
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::AlignControls(TRect& rect) {
  AdjustClientRect(rect);
  std::vector<TControl*> all(graphicChildren_);
  all.insert(all.end(), windowedChildren_.begin(), windowedChildren_.end());

  // The order settles who gets the corners: top and bottom take the full width, left and right
  // what height remains, client the rest. In a 100 by 80 area, a top control 20 high gets (0, 0,
  // 100, 20), a left one 30 wide gets (0, 20, 30, 60) and a client one (30, 20, 70, 60), as left,
  // top, width, height.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> group;
    for (TControl* c : all) {
      if (c->align_ == align && c->visible_) group.push_back(c);
    }
    // Within one side, the control nearest that side is placed first.
    std::stable_sort(group.begin(), group.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case alTop: return a->top_ < b->top_;
        // Compares the far edges, so the control reaching lowest stays outermost. Equal edges keep
        // the list order, graphic controls before windowed ones.
        case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
        case alLeft: return a->left_ < b->left_;
        case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
        default: return false;
      }
    });
    for (TControl* c : group) {
      // Insets and earlier controls can use up more than there is; the size then stops at zero
      // instead of going negative.
      const int32_t w = std::max(0, rect.Right - rect.Left);
      const int32_t h = std::max(0, rect.Bottom - rect.Top);
      switch (align) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, w, c->height_);
          rect.Top += c->height_;
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - c->height_, w, c->height_);
          rect.Bottom -= c->height_;
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, c->width_, h);
          rect.Left += c->width_;
          break;
        case alRight:
          c->SetBounds(rect.Right - c->width_, rect.Top, c->width_, h);
          rect.Right -= c->width_;
          break;
        // Takes nothing off the rectangle, so several client controls lie on top of each other.
        case alClient: c->SetBounds(rect.Left, rect.Top, w, h); break;
        default: break;
      }
    }
  }
}

// ---------------------------------------------------------------- TCustomPanel

TCustomPanel::TCustomPanel() { SetBounds(0, 0, 185, 41); }

void TCustomPanel::SetBevelOuter(TBevelCut value) {
  if (value == bevelOuter_) return;
  bevelOuter_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  if (value == bevelInner_) return;
  bevelInner_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int32_t value) {
  // Values out of range are ignored without an error.
  if (value < 1 || value == bevelWidth_) return;
  bevelWidth_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int32_t value) {
  if (value < 0 || value == borderWidth_) return;
  borderWidth_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) const {
  TWinControl::AdjustClientRect(rect);
  // Children stay clear of the border and both bevels. With a border of 2, a bevel width of 1 and
  // both bevels on, the inset is 4, and a 185 by 41 area shrinks to 177 by 33. bvSpace takes up
  // room here although PaintBevel draws nothing for it.
  int32_t inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  rect.Left += inset;
  rect.Top += inset;
  rect.Right -= inset;
  rect.Bottom -= inset;
}

namespace {
// A raised bevel: light on the top and left, shadow on the bottom and right.
void PaintBevel(TPainter& painter, TRect rect, TBevelCut cut, int32_t width) {
  if (cut == bvNone || cut == bvSpace) return;
  const TColor light = cut == bvRaised ? clWhite : 0x808080;
  const TColor shadow = cut == bvRaised ? 0x808080 : clWhite;
  for (int32_t i = 0; i < width; ++i) {
    painter.SetPen(light, psSolid, 1);
    painter.Line(rect.Left, rect.Bottom - 1, rect.Left, rect.Top);
    painter.Line(rect.Left, rect.Top, rect.Right - 1, rect.Top);
    painter.SetPen(shadow, psSolid, 1);
    painter.Line(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom - 1);
    painter.Line(rect.Right - 1, rect.Bottom - 1, rect.Left - 1, rect.Bottom - 1);
    // Each pass draws a ring one unit thick, then steps inwards: a width of 2 on (0, 0, 10, 10)
    // draws the second ring on (1, 1, 9, 9).
    rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
  }
}
}  // namespace

void TCustomPanel::Paint(TPainter& painter) {
  TRect rect = ClientRect();
  painter.SetBrush(color_, bsSolid);
  painter.FillRect(rect);
  PaintBevel(painter, rect, bevelOuter_, bevelWidth_);
  // The inner bevel lies inside the outer one and the border. Keep this sum in step with
  // AdjustClientRect, or aligned children will cover the bevel.
  const int32_t outer = bevelOuter_ != bvNone ? bevelWidth_ : 0;
  rect = Rect(rect.Left + outer + borderWidth_, rect.Top + outer + borderWidth_, rect.Right - outer - borderWidth_,
              rect.Bottom - outer - borderWidth_);
  PaintBevel(painter, rect, bevelInner_, bevelWidth_);
}

// ---------------------------------------------------------------- painting

namespace {

// Keeps saves and restores paired when a control's painting throws.
class TPainterState {
 public:
  explicit TPainterState(TPainter& painter) : painter_(painter) { painter_.Save(); }
  ~TPainterState() { painter_.Restore(); }
  TPainterState(const TPainterState&) = delete;
  TPainterState& operator=(const TPainterState&) = delete;

 private:
  TPainter& painter_;
};

}  // namespace

void PaintControlTree(TControl& control, TPainter& painter) {
  const TPainterState state(painter);
  // Narrows the clip already in force, so a child cannot draw outside any of its ancestors.
  painter.IntersectClip(Rect(0, 0, control.Width(), control.Height()));
  control.Paint(painter);
  auto* windowed = dynamic_cast<TWinControl*>(&control);
  if (!windowed) return;
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    TControl& child = *windowed->Controls(i);
    // Skips the whole subtree. The control first passed in is painted whether visible or not.
    if (!child.Visible()) continue;
    // Undoes the translation after each child, so the next one is again placed from this control's
    // origin.
    const TPainterState childState(painter);
    painter.Translate(child.Left(), child.Top());
    PaintControlTree(child, painter);
  }
}

}  // namespace kestravo::toolkit
