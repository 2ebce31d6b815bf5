#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kestrova {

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

// The one way a window connects a signal to code that can reach the core: the handler runs through
// runReported under the procedure name. The handler takes the signal's arguments or none; a member
// function pointer is called on the receiver.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectReported(const Sender* sender, Signal signal, Receiver* receiver,
                                        QString procedure, Handler handler);

} // namespace kestrova

#include "store/KestrovaError.h"

namespace kestrova {

template <typename F> void runReported(const QString& procedure, F&& body) {
    try {
        body();
    } catch (const KestrovaFatal& e) {
        if (!e.procedure().isEmpty())
            Felrapport(e, e.procedure());
        endProgramAfterFatal();
    } catch (const KestrovaError& e) {
        Felrapport(e, procedure);
    } catch (const std::exception& e) {
        Felrapport(e, procedure);
    }
}

namespace reported_detail {
// Calls f with the longest leading part of the arguments it accepts (a slot may drop trailing ones).
template <std::size_t N, typename F, typename Tuple> void callLeading(F& f, const Tuple& args) {
    auto invocable = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F&, const std::tuple_element_t<I, Tuple>&...>;
    };
    if constexpr (invocable(std::make_index_sequence<N>{}))
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(f, std::get<I>(args)...);
        }
    (std::make_index_sequence<N>{});
    else if constexpr (N > 0) callLeading<N - 1>(f, args);
    else static_assert(N > 0, "the handler takes none of the signal's arguments");
}
} // namespace reported_detail

template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectReported(const Sender* sender, Signal signal, Receiver* receiver,
                                        QString procedure, Handler handler) {
    auto call = [&] {
        if constexpr (std::is_member_function_pointer_v<Handler>)
            return [receiver, handler](const auto&... a) -> decltype(std::invoke(handler, receiver, a...)) {
                return std::invoke(handler, receiver, a...);
            };
        else
            return std::move(handler);
    }();
    return QObject::connect(
        sender, signal, receiver,
        [procedure = std::move(procedure), call = std::move(call)](const auto&... args) mutable -> void {
            runReported(procedure, [&] {
                const auto all = std::forward_as_tuple(args...);
                reported_detail::callLeading<sizeof...(args)>(call, all);
            });
        });
}

} // namespace kestrova
