#pragma once
// Certificates made on the spot with OpenSSL: a small authority and the server certificates it
// signs. The promotion server makes its own at start-up (so nothing secret is ever stored in the
// tree), and the web tests make good, self-signed, wrong-host and expired ones from the same code.
#include <string>
#include <vector>

namespace promo {

/// A certificate and its private key, both PEM text.
struct Pem {
    std::string cert;
    std::string key;
};

class Certificates {
  public:
    /// A new authority (CA:TRUE) valid from an hour ago for ten years.
    static Pem MakeAuthority(const std::string& commonName);
    /// A server certificate for the given hosts (IP literals or DNS names, put in the subject
    /// alternative names), valid from now + notBeforeSeconds to now + notAfterSeconds, signed by
    /// the authority, or by its own key when authority is nullptr. Throws std::runtime_error when
    /// OpenSSL fails.
    static Pem Issue(const std::vector<std::string>& hosts, long notBeforeSeconds, long notAfterSeconds,
                     const Pem* authority);
    /// Writes text to a file readable by its owner only; false on failure.
    static bool WritePrivateFile(const std::string& path, const std::string& text);
};

}  // namespace promo
