/*
 * Turns any std::exception a command raises into an error box, rethrowing it to pick the user's
 * text by its type.
 */
#include "app/Guarded.h"

#include "platform/LumacetError.h"
#include "platform/MessageBox.h"

#include <new>

QString CaughtErrorMessage()
{
    try {
        // Rethrows the exception being handled; with none active, this ends the program.
        throw;
    } catch (const LumacetError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory.");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

bool guarded(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const std::exception&) {
        msg::show(msg::Type::Error, CaughtErrorMessage(), msg::Ok);
    }
    return false;
}
