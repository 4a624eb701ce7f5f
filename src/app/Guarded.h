#pragma once
// Every command the user starts runs guarded: an error it raises is shown in a
// message box and the editor goes on where it was.
#include <QString>

#include <functional>

// Runs operation; false when it raised an error, which has then been shown.
bool guarded(const std::function<void()>& operation);

// The user's message for the exception being handled; only to be called in a catch block.
QString CaughtErrorMessage();
