// libcurl, opened for HTTPS requests and closed again once none holds it. It and the
// libraries it brings (GnuTLS, LDAP, RTMP, SSH, ...) are needed only by the update check,
// once a launch: linked, they slowed every start; kept open, they stayed resident.
#pragma once

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace update {

struct CurlLibrary {
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    // From the libssl that libcurl brings, for an extra trusted bundle: not loaded at start.
    decltype(&SSL_CTX_get_cert_store) sslCtxGetCertStore;
};

// The library, opened and globally initialised, shared by every request running at
// the time; when the last holder lets go it is cleaned up and closed. Null with
// `error` set when it or one of its functions cannot be found.
std::shared_ptr<const CurlLibrary> OpenCurlLibrary(std::string& error);

}  // namespace update
