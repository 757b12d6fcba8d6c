/*
 * Registers a libcurl callback that adds certificates from PEM text to a connection's OpenSSL
 * store. Registration keeps only a pointer to the text; parsing waits until libcurl sets up TLS.
 */
#include "engine/net/ExtraAuthorities.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "engine/Debug.h"

namespace engine {

namespace {
CURLcode AddToStore(CURL*, void* sslContext, void* user) {
    const std::string& pem = *static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return CURLE_OUT_OF_MEMORY;
    int added = 0;
    // Each pass reads the next certificate, ending at the first read that yields none.
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        // The store holds its own reference, so this one must be released.
        X509_free(cert);
    }
    BIO_free(bio);
    if (added == 0) Debug::LogWarning("Web: the extra authority file holds no certificate; it is not used");
    // With nothing added, the transfer still proceeds on the authorities already in the store.
    return CURLE_OK;
}
}  // namespace

void TrustExtraAuthorities(void* curl, const std::string* pem) {
    if (!curl || !pem || pem->empty()) return;
    CURL* easy = static_cast<CURL*>(curl);
    // A fresh store per connection, so the extra authorities never outlive the transfers that asked.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddToStore);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(pem));
}

}  // namespace engine
