#pragma once

#include <functional>

// Runs an event handler to its end. Whatever it throws stops here, at the handler's boundary
// (an exception must never cross Qt's event code), and goes to the error reporting.
void runGuarded(const std::function<void()> &handler);

template <class Form>
auto guarded(Form *form, void (Form::*handler)())
{
    return [form, handler] { runGuarded([form, handler] { (form->*handler)(); }); };
}
