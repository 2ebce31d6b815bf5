#pragma once

#include <QString>
#include <exception>

class KestrovaError;

// The common error report: number, description, source and procedure, each after two carriage
// returns, in an information box titled "Error".
QString FelrapportText(const KestrovaError& error, const QString& procedure);
void Felrapport(const KestrovaError& error, const QString& procedure);
void Felrapport(const std::exception& error, const QString& procedure);

// Runs a window handler's body: reports any error under the handler's context name, so no
// exception leaves the handler. A fatal error ends the program after its message was shown.
template <typename F> void runReported(const QString& procedure, F&& body);

void endProgramAfterFatal();

#include "store/KestrovaError.h"

template <typename F> void runReported(const QString& procedure, F&& body) {
    try {
        body();
    } catch (const KestrovaFatal&) {
        endProgramAfterFatal();
    } catch (const KestrovaError& e) {
        Felrapport(e, procedure);
    } catch (const std::exception& e) {
        Felrapport(e, procedure);
    }
}
