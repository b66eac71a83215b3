/*
 * Turns thrown values and errno codes into Error values with a readable text.
 */
#include "zumErr/zumErr.h"

#include <cstring>
#include <exception>
#include <utility>

namespace zumErr {

Err PanicToError(const std::function<void()>& fn) {
    try {
        fn();
        // Error is caught ahead of std::exception, its base, or its text would gain the "PanicErr:
        // " prefix.
        return std::nullopt;
    } catch (const Error& e) {
        return e;
    } catch (const std::string& text) {
        return Error(text);
    } catch (const char* text) {
        return Error(text ? text : "");
    } catch (const std::exception& e) {
        return PanicErr(e.what());
    } catch (...) {
        return PanicErr("unknown exception");
    }
}

// The base is built before the members, so both strings are still whole when joined.
RpcErr::RpcErr(std::string remoteLogicErr, std::string networkErr)
    : Error(networkErr.empty() ? remoteLogicErr : remoteLogicErr + " " + networkErr),
      remoteLogicErr_(std::move(remoteLogicErr)),
      networkErr_(std::move(networkErr)) {}

Error SysError(const std::string& prefix, int sysErrno) {
    return Error(prefix + ": " + std::strerror(sysErrno), sysErrno);
}

}  // namespace zumErr
