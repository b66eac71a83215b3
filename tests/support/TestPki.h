// Certificates made at test time: a test CA and server certificates it signs, for the
// loopback HTTPS servers of the tests.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

struct KeyAndCert {
    PkeyPtr key;
    X509Ptr cert;
};

// A self-signed certificate authority.
KeyAndCert MakeTestCa(const std::string& commonName);
// A server certificate signed by ca; altName in the subjectAltName form,
// e.g. "IP:127.0.0.1" or "DNS:other.example".
KeyAndCert MakeServerCert(const KeyAndCert& ca, const std::string& altName);
void WriteCertPem(const X509* cert, const std::string& path);
