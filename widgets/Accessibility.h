#pragma once
// What screen readers learn of the program's own widgets: the role each
// plays (an answer is a radio button, a picture button a button, the chart a
// chart) and the actions they offer. Names and descriptions are the windows'
// business (setAccessibleName, setAccessibleDescription).

namespace kestravo::widgets {

// Installs the interfaces once for the whole application; call before the
// first window is built. Further calls do nothing.
void InstallAccessibility();

}  // namespace kestravo::widgets
