#pragma once
// Pages and panels: the root of a layout, which gives the PDF page its size,
// and the panels that hold items, once or repeated in a grid.

#include "layout/PRCanvas.h"
#include "pdf/PdfDoc.h"
#include "toolkit/Component.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestravo::layout {

using TPRPrintPageEvent = std::function<void(TObject& Sender, TPRCanvas& ACanvas)>;
using TPRPrintPanelEvent = std::function<void(TObject& Sender, TPRCanvas& ACanvas, TRect Rect)>;
using TPRPrintChildPanelEvent =
    std::function<void(TObject& Sender, TPRCanvas& ACanvas, int32_t ACol, int32_t ARow, TRect Rect)>;

// The root of a layout: the PDF page size and the margins of aligned panels.
class TPRPage : public toolkit::TCustomPanel {
 public:
  TPRPage();
  ~TPRPage() override;
  std::string ClassName() const override { return "TPRPage"; }

  // Margins only shape the area of aligned panels; they neither clip nor
  // shift printing. A value that is negative or not below Width div 2 is ignored.
  int32_t MarginTop() const { return marginTop_; }
  void SetMarginTop(int32_t value) { SetMargin(marginTop_, value); }
  int32_t MarginLeft() const { return marginLeft_; }
  void SetMarginLeft(int32_t value) { SetMargin(marginLeft_, value); }
  int32_t MarginRight() const { return marginRight_; }
  void SetMarginRight(int32_t value) { SetMargin(marginRight_, value); }
  int32_t MarginBottom() const { return marginBottom_; }
  void SetMarginBottom(int32_t value) { SetMargin(marginBottom_, value); }

  const TPRPrintPageEvent& OnPrintPage() const { return onPrintPage_; }
  void SetOnPrintPage(TPRPrintPageEvent handler) { onPrintPage_ = std::move(handler); }

  // The private document labels measure their text on (one page, writes nothing).
  pdf::TPdfDoc& MeasureDoc() const { return *measureDoc_; }

  // Prints onto the page ACanvas.PdfCanvas currently writes.
  void PrintTo(TPRCanvas& ACanvas);
  void Paint(toolkit::TPainter& painter) override;

 protected:
  void AlignControls(TRect& rect) override;

 private:
  void SetMargin(int32_t& margin, int32_t value);

  int32_t marginTop_ = 32;
  int32_t marginLeft_ = 32;
  int32_t marginRight_ = 32;
  int32_t marginBottom_ = 32;
  TPRPrintPageEvent onPrintPage_;
  std::unique_ptr<pdf::TPdfDoc> measureDoc_;
};

class TPRPanel : public toolkit::TCustomPanel {
 public:
  TPRPanel();
  std::string ClassName() const override { return "TPRPanel"; }
  // Prints the children; ARect is the panel's absolute rectangle on the page.
  virtual void PrintTo(TPRCanvas& ACanvas, const TRect& ARect);
  // The page containing the panel, or null.
  TPRPage* FindPage() const;
  void Paint(toolkit::TPainter& painter) override;

 protected:
  void PrintChildren(TPRCanvas& ACanvas, const TRect& ARect);
};

// The template panel of a grid panel.
class TPRChildPanel : public TPRPanel {
 public:
  std::string ClassName() const override { return "TPRChildPanel"; }
};

class TPRLayoutPanel : public TPRPanel {
 public:
  std::string ClassName() const override { return "TPRLayoutPanel"; }
  // Nil, a panel or a page; a grid panel passes it on to its ChildPanel;
  // anything else raises "TPRPage can not set on <class>".
  void SetParent(toolkit::TWinControl* parent) override;

  const TPRPrintPanelEvent& BeforePrint() const { return beforePrint_; }
  void SetBeforePrint(TPRPrintPanelEvent handler) { beforePrint_ = std::move(handler); }
  const TPRPrintPanelEvent& AfterPrint() const { return afterPrint_; }
  void SetAfterPrint(TPRPrintPanelEvent handler) { afterPrint_ = std::move(handler); }

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;

 private:
  TPRPrintPanelEvent beforePrint_;
  TPRPrintPanelEvent afterPrint_;
};

enum TPrintDirection : uint8_t { pdHorz, pdVert };

// Repeats its ChildPanel in ColCount x RowCount cells.
class TPRGridPanel : public TPRPanel {
 public:
  TPRGridPanel();
  ~TPRGridPanel() override;
  std::string ClassName() const override { return "TPRGridPanel"; }
  // The same parents as a layout panel, without passing on to a ChildPanel.
  void SetParent(toolkit::TWinControl* parent) override;

  int32_t ColCount() const { return colCount_; }
  // Below 1, or cells narrower than 10 pixels: Exception "invalid colcount".
  void SetColCount(int32_t value);
  int32_t RowCount() const { return rowCount_; }
  // Below 1, or cells lower than 10 pixels: Exception "invalid rowcount".
  void SetRowCount(int32_t value);
  TPrintDirection PrintDirection() const { return printDirection_; }
  void SetPrintDirection(TPrintDirection value) { printDirection_ = value; }

  TPRChildPanel& ChildPanel() const { return *childPanel_; }

  const TPRPrintPanelEvent& BeforePrint() const { return beforePrint_; }
  void SetBeforePrint(TPRPrintPanelEvent handler) { beforePrint_ = std::move(handler); }
  const TPRPrintPanelEvent& AfterPrint() const { return afterPrint_; }
  void SetAfterPrint(TPRPrintPanelEvent handler) { afterPrint_ = std::move(handler); }
  const TPRPrintChildPanelEvent& BeforePrintChild() const { return beforePrintChild_; }
  void SetBeforePrintChild(TPRPrintChildPanelEvent handler) { beforePrintChild_ = std::move(handler); }
  const TPRPrintChildPanelEvent& AfterPrintChild() const { return afterPrintChild_; }
  void SetAfterPrintChild(TPRPrintChildPanelEvent handler) { afterPrintChild_ = std::move(handler); }

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;

 protected:
  void AlignControls(TRect& rect) override;

 private:
  int32_t colCount_ = 1;
  int32_t rowCount_ = 1;
  TPrintDirection printDirection_ = pdHorz;
  TPRChildPanel* childPanel_ = nullptr;
  TPRPrintPanelEvent beforePrint_;
  TPRPrintPanelEvent afterPrint_;
  TPRPrintChildPanelEvent beforePrintChild_;
  TPRPrintChildPanelEvent afterPrintChild_;
};

}  // namespace kestravo::layout
