#pragma once
// Errors raised by the signal-analysis components. Each carries only its
// message; callers show the message as it stands.
#include <stdexcept>
#include <string>

namespace qen
{

class Exception : public std::runtime_error
{
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// NOLINTBEGIN(bugprone-macro-parentheses): Name names a class.
#define QEN_SIGNAL_ERROR(Name)                                                                     \
    class Name : public Exception                                                                  \
    {                                                                                              \
      public:                                                                                      \
        explicit Name(const std::string& message) : Exception(message) {}                          \
    };
// NOLINTEND(bugprone-macro-parentheses)

QEN_SIGNAL_ERROR(EMPointIsNil)
QEN_SIGNAL_ERROR(EFloatingPointErr)
QEN_SIGNAL_ERROR(ENotInitialized)
QEN_SIGNAL_ERROR(EDataLengthIsZero)
QEN_SIGNAL_ERROR(EInvalidParameter)
QEN_SIGNAL_ERROR(ESampleTimeIsZero)
QEN_SIGNAL_ERROR(EEntryInvalid)

#undef QEN_SIGNAL_ERROR

} // namespace qen
