#pragma once
// The component model: components with an owner that frees them and a Name;
// controls with a position, a size, a parent and an alignment; windowed
// controls that hold and align children.
//
// Ownership: a component belongs to its owner once handed over with
// InsertComponent (or created in place with NewComponent); the owner frees
// its components with itself, the last inserted first. Parents only borrow
// their children: freeing a windowed control leaves its children without a
// parent, and freeing a child takes it out of its parent's list.

#include "toolkit/Exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestravo::toolkit {

using TColor = int32_t;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return TRect{left, top, right, bottom}; }
inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, left + width, top + height};
}

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Raised for a component name that is already taken under the same owner.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  // The class name as messages show it ("TPRPage", "TPRLabel", ...).
  virtual std::string ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }
};

class TComponent : public TPersistent {
 public:
  TComponent() = default;
  ~TComponent() override;
  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // A non-empty name must be unique among the owner's components; a taken
  // name raises EComponentError and the old name stays.
  void SetName(const std::string& name);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)).get(); }
  // The owned component of that name (exact match), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

  // Takes ownership. A taken name, or a component another owner still lists,
  // raises EComponentError.
  TComponent& InsertComponent(std::unique_ptr<TComponent> component);
  // Gives ownership back to the caller; nullptr when the component is not owned here.
  std::unique_ptr<TComponent> RemoveComponent(TComponent& component);

 private:
  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

// Creates a T owned by owner (which frees it with itself) and returns it.
template <class T, class... Args>
T& NewComponent(TComponent& owner, Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& result = *component;
  owner.InsertComponent(std::move(component));
  return result;
}

class TWinControl;
class TPainter;

class TControl : public TComponent {
 public:
  TControl() = default;
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetLeft(int32_t value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int32_t value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int32_t value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int32_t value) { SetBounds(left_, top_, width_, value); }
  // Moves and sizes the control; an aligned control is put back in place by
  // its parent, keeping only the dimension its alignment leaves free.
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  // The client area in the control's own coordinates.
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }

  TWinControl* Parent() const { return parent_; }
  // Virtual so that kinds of controls can refuse or redirect a parent.
  virtual void SetParent(TWinControl* parent);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  virtual bool IsWindowed() const { return false; }

  // Screen painting in the control's own coordinates (origin at its top-left).
  virtual void Paint(TPainter& painter);
  // Asks for a repaint: counts it and tells the top control's handler.
  void Invalidate();
  int InvalidateCount() const { return invalidateCount_; }
  // Called with the control that asked for a repaint, on the top control of a tree.
  void SetOnInvalidate(std::function<void(TControl&)> handler) { onInvalidate_ = std::move(handler); }

  // The position of the control's top-left corner relative to the top control.
  TPoint AbsoluteOrigin() const;

 private:
  friend class TWinControl;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
  bool visible_ = true;
  int invalidateCount_ = 0;
  std::function<void(TControl&)> onInvalidate_;
};

// A control without a window of its own (page items).
class TGraphicControl : public TControl {
 public:
  std::string ClassName() const override { return "TGraphicControl"; }
};

class TWinControl : public TControl {
 public:
  TWinControl() = default;
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }
  bool IsWindowed() const override { return true; }

  // The children: all non-windowed ones first, then the windowed ones, each
  // group in insertion order.
  int ControlCount() const { return static_cast<int>(graphicChildren_.size() + windowedChildren_.size()); }
  TControl* Controls(int index) const;

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  // Lays the aligned children out in the client area again.
  void Realign();

 protected:
  // Places the aligned children inside rect (the client area on entry). The
  // base removes the frame (AdjustClientRect), then places alTop, alBottom,
  // alLeft, alRight and alClient children in that order.
  virtual void AlignControls(TRect& rect);
  // Shrinks the client area by the control's frame.
  virtual void AdjustClientRect(TRect& rect) const;

 private:
  friend class TControl;
  void InsertControl(TControl& control);
  void RemoveControl(TControl& control);

  std::vector<TControl*> graphicChildren_;
  std::vector<TControl*> windowedChildren_;
  bool aligning_ = false;
};

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// System colours are negative references resolved by the painter.
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);

// A panel: bevels and a border around its client area, a background colour.
class TCustomPanel : public TWinControl {
 public:
  TCustomPanel();
  std::string ClassName() const override { return "TCustomPanel"; }

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  int32_t BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int32_t value);
  int32_t BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int32_t value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);

  void Paint(TPainter& painter) override;

 protected:
  void AdjustClientRect(TRect& rect) const override;

 private:
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  int32_t bevelWidth_ = 1;
  int32_t borderWidth_ = 0;
  TColor color_ = clBtnFace;
};

// Paints control and, above it, its visible children in their order, each
// translated to its position and clipped to its bounds.
void PaintControlTree(TControl& control, TPainter& painter);

}  // namespace kestravo::toolkit
