#pragma once
// Page layouts and the report driver. A layout is a tree of controls: one
// TPRPage, panels inside it, items (labels, rectangles, pictures) inside the
// panels. On screen the tree paints a preview of itself; printed through a
// TPReport, every page becomes one PDF page of exactly its size, one layout
// pixel being one PDF point (only the y axis is turned over).
//
// Pages, panels, items and reports are components: create them owned, with
// toolkit::NewComponent<T>(owner), and place them with SetParent. The standard
// fonts must be registered (pdf::TStandardFontsRegistration) before a page is
// constructed, since every page keeps a measuring document; the image
// creators (pdf::TImageCreatorsRegistration) before pictures print.

#include "layout/PRCanvas.h"
#include "layout/PRDriver.h"
#include "layout/PRLabels.h"
#include "layout/PRPages.h"
#include "layout/PRShapes.h"
