/*
 * Makes P-256 keys and X.509 certificates in memory with OpenSSL and hands them back as PEM text.
 * Both public makers take the same path: a key, a certificate filled in by NewCert, an issuer
 * name, extensions, and last the signature, which covers all that was set before it. An
 * authority's PEM pair can be passed to Issue, which parses it again to sign with. A failed Check
 * throws, and the Owned pointers free the OpenSSL objects on the way out. Writing text to disk is
 * a separate step that reports failure by its return value.
 */
#include "tools/promo-server/Certificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <memory>
#include <stdexcept>

namespace promo {

namespace {

// One deleter with an overload per OpenSSL type, so Owned<T> picks the matching free function at
// compile time. Owning a further type needs an overload here.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what + " failed");
}

Owned<EVP_PKEY> NewKey() {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

std::string BioText(BIO* bio) {
    // The pointer leads into the BIO's own buffer, so the text is copied out before the caller's
    // BIO is freed.
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(n));
}

std::string CertPem(X509* cert) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_X509(bio.get(), cert) == 1, "writing the certificate");
    return BioText(bio.get());
}

std::string KeyPem(EVP_PKEY* key) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    // The null cipher leaves the key PEM unencrypted, so it can be loaded without a passphrase.
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing the key");
    return BioText(bio.get());
}

Owned<X509> ReadCert(const std::string& pem) {
    // The BIO reads straight from pem's memory without copying it, so pem has to outlive the BIO.
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Owned<X509> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    Check(cert != nullptr, "reading the authority certificate");
    return cert;
}

Owned<EVP_PKEY> ReadKey(const std::string& pem) {
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    Check(key != nullptr, "reading the authority key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives the extension code both certificates: "hash" reads the subject's public
    // key and "keyid" the issuer's key identifier, so these must be set before the call.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    Check(ext != nullptr, "making an extension");
    // The certificate takes a copy, so ext still frees its own; -1 appends at the end.
    Check(X509_add_ext(cert, ext.get(), -1) == 1, "adding an extension");
}

Owned<X509> NewCert(EVP_PKEY* key, const std::string& commonName, long notBefore, long notAfter) {
    Owned<X509> cert(X509_new());
    Check(cert != nullptr, "X509_new");
    // X.509 counts versions from zero: 2 means v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clears the sign bit, so a first byte of 0xFF becomes 0x7F and the number needs no extra
    // leading zero byte when encoded.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Both limits are offsets in seconds from now; a negative one lies in the past, which is how
    // an already expired certificate can be made.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfter);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Kestrun development"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

bool IsIpLiteral(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

Pem Certificates::MakeAuthority(const std::string& commonName) {
    Owned<EVP_PKEY> key = NewKey();
    // Ten years of 365 days are 315360000 seconds.
    Owned<X509> cert = NewCert(key.get(), commonName, -3600, 10L * 365 * 24 * 3600);
    Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1, "issuer name");
    AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Derived from the public key; Issue's "keyid:always" later finds this identifier in the
    // authority.
    AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    // X509_sign returns the signature's length, hence the test for more than zero instead of for
    // 1.
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing the authority");
    return {CertPem(cert.get()), KeyPem(key.get())};
}

Pem Certificates::Issue(const std::vector<std::string>& hosts, long notBeforeSeconds, long notAfterSeconds,
                        const Pem* authority) {
    Owned<EVP_PKEY> key = NewKey();
    std::string cn = hosts.empty() ? "localhost" : hosts.front();
    Owned<X509> cert = NewCert(key.get(), cn, notBeforeSeconds, notAfterSeconds);
    Owned<X509> issuer;
    Owned<EVP_PKEY> issuerKey;
    if (authority) {
        issuer = ReadCert(authority->cert);
        issuerKey = ReadKey(authority->key);
    }
    // Without an authority both owners stay null, and the new certificate is its own issuer,
    // signed with its own key.
    X509* signerCert = issuer ? issuer.get() : cert.get();
    EVP_PKEY* signerKey = issuerKey ? issuerKey.get() : key.get();
    Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signerCert)) == 1, "issuer name");
    std::string names;
    for (const std::string& h : hosts)
        names += (names.empty() ? "" : ",") + std::string(IsIpLiteral(h) ? "IP:" : "DNS:") + h;
    // With no hosts the extension is left out, since an empty value cannot be turned into one.
    if (!names.empty()) AddExtension(cert.get(), signerCert, NID_subject_alt_name, names);
    AddExtension(cert.get(), signerCert, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert.get(), signerCert, NID_ext_key_usage, "serverAuth");
    if (authority) AddExtension(cert.get(), signerCert, NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(cert.get(), signerKey, EVP_sha256()) > 0, "signing the certificate");
    return {CertPem(cert.get()), KeyPem(key.get())};
}

bool Certificates::WritePrivateFile(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where the last call
        // ended.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // A delayed write error can show up first at close, so its result counts too.
    return ::close(fd) == 0;
}

}  // namespace promo
