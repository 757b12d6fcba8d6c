#pragma once
// Trust in authorities besides the system's for one libcurl transfer: the certificates are added to
// the store libcurl has already filled with the system's authorities, on a fresh store per
// connection, so they are trusted only by the transfers that ask for it. Needs libcurl on OpenSSL.
#include <string>

namespace engine {

/// Makes the transfer (a CURL*) also trust the PEM certificates in `pem`, which must outlive the
/// transfer. An empty text changes nothing. Safe on any thread that owns the handle.
void TrustExtraAuthorities(void* curl, const std::string* pem);

}  // namespace engine
