// libcurl, opened on the first HTTPS request instead of at launch: linked, it and
// the libraries it brings (GnuTLS, LDAP, RTMP, SSH, ...) were loaded and relocated
// before the window's first frame in every start.
#pragma once

#include <curl/curl.h>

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
};

// The library, opened and globally initialised once per process; null with
// `error` set when it or one of its functions cannot be found.
const CurlLibrary* OpenCurlLibrary(std::string& error);

}  // namespace update
