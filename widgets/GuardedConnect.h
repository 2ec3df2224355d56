// Qt's event dispatch is not exception-safe: an exception that leaves a handler and travels
// through it is undefined behaviour. Every handler therefore catches inside itself and ends in
// the error box: connected handlers through GuardedConnect or Guarded, event handlers by
// running their work under Guard.
#pragma once

#include <QObject>
#include <QWidget>
#include <utility>

#include "widgets/ErrorBox.h"

namespace gw {

// The handler, to be called later (by a timer, a widget's callback), running under Guard.
template <class Handler>
auto Guarded(QWidget* parent, Handler handler) {
  return [parent, handler = std::move(handler)] { Guard(parent, handler); };
}

// Connects a signal to a handler that runs under Guard, the error box over `receiver`.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection GuardedConnect(const Sender* sender, Signal signal, QWidget* receiver, Handler handler) {
  return QObject::connect(sender, signal, receiver, Guarded(receiver, std::move(handler)));
}

// The same for a handler that is a member of the receiver, taking no arguments.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection GuardedConnect(const Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
  return GuardedConnect(sender, signal, static_cast<QWidget*>(receiver),
                        [receiver, handler] { (receiver->*handler)(); });
}

}  // namespace gw
