#pragma once

#include <Qt>

// The application's cursor stack: a pushed cursor shows over every window of the application
// until it is popped, and popping restores the one below. Every push must be matched by one pop.
// GUI thread only.
namespace CursorStack {

void push(Qt::CursorShape shape);
void pop();
// How many cursors this application has pushed and not popped.
int depth();

} // namespace CursorStack
