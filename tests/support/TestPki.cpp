/*
 * Makes short-lived P-256 certificates for tests with OpenSSL: a self-signed CA, and server
 * certificates signed by it. MakeCert fills in the key, serial, times and names but leaves the
 * certificate unsigned. The public functions then add the extensions and call Sign last, because
 * the signature covers them.
 */
#include "support/TestPki.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context lets OpenSSL work out values such as "hash" and "keyid" from the two
    // certificates. "keyid" takes the issuer's subject key identifier, which MakeTestCa adds.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so ext is still freed here; -1 puts it at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

KeyAndCert MakeCert(const std::string& commonName, const KeyAndCert* issuer, long serial) {
    KeyAndCert out;
    out.key.reset(EVP_EC_gen("P-256"));
    Check(out.key != nullptr, "key");
    out.cert.reset(X509_new());
    X509* cert = out.cert.get();
    // Versions count from 0, so 2 means X.509 v3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starting an hour back leaves room for clocks that differ a little.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, out.key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Without an issuer the certificate names itself, so its subject has to be set before this
    // point.
    X509* issuerCert = issuer ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    return out;
}

void Sign(KeyAndCert& subject, const KeyAndCert& issuer) {
    Check(X509_sign(subject.cert.get(), issuer.key.get(), EVP_sha256()) > 0, "sign");
}

}  // namespace

KeyAndCert MakeTestCa(const std::string& commonName) {
    static long serial = 1;
    KeyAndCert ca = MakeCert(commonName, nullptr, serial++);
    X509* cert = ca.cert.get();
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert, cert, NID_subject_key_identifier, "hash");
    Sign(ca, ca);
    return ca;
}

KeyAndCert MakeServerCert(const KeyAndCert& ca, const std::string& altName) {
    static long serial = 1000;
    KeyAndCert server = MakeCert("velmora test server", &ca, serial++);
    X509* cert = server.cert.get();
    AddExtension(cert, ca.cert.get(), NID_basic_constraints, "CA:FALSE");
    AddExtension(cert, ca.cert.get(), NID_subject_alt_name, altName.c_str());
    AddExtension(cert, ca.cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert, ca.cert.get(), NID_authority_key_identifier, "keyid");
    Sign(server, ca);
    return server;
}

void WriteCertPem(const X509* cert, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    Check(f != nullptr, "open PEM file");
    bool ok = PEM_write_X509(f, cert) == 1;
    // fclose runs even after a failed write, and its result counts, since buffered data may fail
    // to reach the file only here.
    ok = std::fclose(f) == 0 && ok;
    Check(ok, "write PEM file");
}
