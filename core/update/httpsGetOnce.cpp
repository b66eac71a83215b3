/*
 * Runs one blocking HTTPS GET through the loaded libcurl and collects the answer in the caller's
 * string. The easy handle and the header list are freed through the library's own functions, so
 * the library pointer is declared before them and destroyed after them. During the transfer curl
 * calls back into AppendBody with each piece of the body and, if an extra bundle is named, into
 * TrustExtraBundle with the TLS context. Every failure return leaves the body empty.
 */
#include "update/httpsGetOnce.h"

#include "update/curlLibrary.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace update {

namespace {

struct CurlEasyFree {
    const CurlLibrary* lib;
    void operator()(CURL* curl) const { lib->easyCleanup(curl); }
};
struct CurlListFree {
    const CurlLibrary* lib;
    void operator()(curl_slist* list) const { lib->slistFreeAll(list); }
};

// The flag tells a refused size apart from other write errors, which curl would report with the
// same code.
struct BodySink {
    std::string& body;
    bool tooLong = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* userp) {
    auto* sink = static_cast<BodySink*>(userp);
    size_t n = size * count;
    // Compares with the room left, so no sum can overflow; the body never exceeds the limit, so
    // the subtraction cannot wrap. With 1,048,000 bytes held, 576 more fit and 577 are refused.
    if (n > kMaxAnswerBytes - sink->body.size()) {
        sink->tooLong = true;
        return 0;  // curl ends the transfer with a write error
    }
    sink->body.append(data, n);
    return n;
}

struct ExtraBundle {
    const CurlLibrary& lib;
    std::string path;
};

// Adds the extra bundle to the store curl has already filled from the system's.
CURLcode TrustExtraBundle(CURL*, void* sslCtx, void* userp) {
    const auto* extra = static_cast<const ExtraBundle*>(userp);
    X509_STORE* store = extra->lib.sslCtxGetCertStore(static_cast<SSL_CTX*>(sslCtx));
    // A bundle that cannot be loaded fails the connection instead of quietly going on with the
    // system's authorities alone.
    return X509_STORE_load_file(store, extra->path.c_str()) == 1 ? CURLE_OK
                                                                 : CURLE_SSL_CACERT_BADFILE;
}

// Prefers the text curl wrote for this transfer and falls back to the general text of the code
// when that is empty. The detail must not be null, since its first character is read.
zumErr::Error CurlError(const CurlLibrary& lib, CURLcode code, const char* detail) {
    return zumErr::Error(std::string("[HttpsGetOnce] ") +
                         (*detail ? detail : lib.easyStrerror(code)));
}

}  // namespace

zumErr::Err HttpsGetOnce(const std::string& url, std::chrono::milliseconds timeout,
                         std::string& body) {
    body.clear();
    std::string loadError;
    // Held to the end of the request: the easy handle and the list are freed through it.
    const std::shared_ptr<const CurlLibrary> lib = OpenCurlLibrary(loadError);
    if (!lib) return zumErr::Error("[HttpsGetOnce] " + loadError);
    std::unique_ptr<CURL, CurlEasyFree> curl(lib->easyInit(), CurlEasyFree{lib.get()});
    if (!curl) return zumErr::Error("[HttpsGetOnce] curl_easy_init failed");
    std::unique_ptr<curl_slist, CurlListFree> headers(
        lib->slistAppend(nullptr, "Connection: close"), CurlListFree{lib.get()});
    const char* caFileEnv = std::getenv("VELMORA_CA_FILE");
    // Handed to curl by address, as are errorText and sink below, so all three must outlive the
    // transfer.
    const ExtraBundle extraCaFile{*lib, caFileEnv ? caFileEnv : ""};
    char errorText[CURL_ERROR_SIZE] = {};
    BodySink sink{body};

    CURL* c = curl.get();
    const auto setopt = lib->easySetopt;
    setopt(c, CURLOPT_URL, url.c_str());
    setopt(c, CURLOPT_HTTPGET, 1L);
    setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect to plain http ends the request with an error.
    setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    setopt(c, CURLOPT_MAXREDIRS, 10L);
    // 0 would mean no deadline at all.
    setopt(c, CURLOPT_TIMEOUT_MS, std::max(1L, long(timeout.count())));
    setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: safe in threads
    setopt(c, CURLOPT_FORBID_REUSE, 1L);
    setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // The asterisk matches every host, so proxy settings from the environment do not apply.
    setopt(c, CURLOPT_NOPROXY, "*");
    setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCaFile.path.empty()) {
        setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);  // the store is changed below
        setopt(c, CURLOPT_SSL_CTX_FUNCTION, TrustExtraBundle);
        setopt(c, CURLOPT_SSL_CTX_DATA, &extraCaFile);
    }
    setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    setopt(c, CURLOPT_WRITEDATA, &sink);
    setopt(c, CURLOPT_ERRORBUFFER, errorText);

    CURLcode code = lib->easyPerform(c);
    // Tested before the code, because a refused piece also makes curl report an error, with a less
    // exact text.
    if (sink.tooLong) {
        body.clear();
        return zumErr::Error("[HttpsGetOnce] answer longer than " +
                             std::to_string(kMaxAnswerBytes) + " bytes");
    }
    // An HTTP error status does not come here: a 404 page is returned as the body, without an
    // error.
    if (code != CURLE_OK) {
        body.clear();
        return CurlError(*lib, code, errorText);
    }
    return std::nullopt;
}

}  // namespace update
