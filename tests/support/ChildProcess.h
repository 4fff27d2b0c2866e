#pragma once
// Test cases that change the process (its user, its umask, its mounts) run in
// a forked child, so that the test program itself stays as it was.

#include <functional>
#include <string>

namespace kestravo::testsupport {

// Runs body in a forked child; its result text ("" for success, "SKIP: why"
// to skip, anything else a failure) comes back through a pipe. The child ends
// with _exit, so nothing of the parent's state is torn down twice.
std::string RunInChild(const std::function<std::string()>& body);

// The unprivileged user the tests switch to when they run as root.
constexpr unsigned kNobody = 65534;

// In a child: becomes nobody (user and group) when running as root; "" when
// the process now runs unprivileged, else "SKIP: why".
std::string BecomeNobody();

}  // namespace kestravo::testsupport
