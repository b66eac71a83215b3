// Error values of the foundation library.
//
// Operations named Must... throw zumErr::Error; the others return a zumErr::Err
// (empty when they succeeded). Error texts are the system's own and are kept
// byte for byte, tags included.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace zumErr {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& text, int sysErrno = 0)
        : std::runtime_error(text), sysErrno_(sysErrno) {}
    std::string Text() const { return what(); }
    // The errno behind a platform failure, 0 when the error is not one.
    int SysErrno() const { return sysErrno_; }

  private:
    int sysErrno_;
};

// A thrown value that was neither an Error nor a text.
class PanicErr : public Error {
  public:
    explicit PanicErr(const std::string& printable) : Error("PanicErr: " + printable) {}
};

// The error of an RPC call: the server's own error text and the text of a
// local or transport failure. Its text is RemoteLogicErr, then one space and
// NetworkErr when that is set (so a transport-only error begins with a space).
class RpcErr : public Error {
  public:
    RpcErr(std::string remoteLogicErr, std::string networkErr);
    const std::string& RemoteLogicErr() const { return remoteLogicErr_; }
    const std::string& NetworkErr() const { return networkErr_; }

  private:
    std::string remoteLogicErr_;
    std::string networkErr_;
};

using Err = std::optional<Error>;

// Runs fn; whatever it throws comes back as a returned error.
Err PanicToError(const std::function<void()>& fn);

// "<prefix>: <strerror(errno)>" as a platform error carrying the errno.
Error SysError(const std::string& prefix, int sysErrno);

}  // namespace zumErr
