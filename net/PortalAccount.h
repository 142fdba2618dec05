#pragma once

#include <QString>
#include <QUrl>

namespace orvanto {

// An account on an Xtream-style portal: the server, the user name and the password. Written as a
// list address, it is xtream://USER@host:port (xtreams:// for https), without the password,
// which comes from the secret store or the user.
struct PortalAccount {
    QUrl server; // http(s)://host[:port], no path
    QString user;
    QString password;

    bool isValid() const { return server.isValid() && !server.host().isEmpty() && !user.isEmpty(); }
    friend bool operator==(const PortalAccount&, const PortalAccount&) = default;

    // xtream://USER@host:port, as the user writes it and as it is shown: never the password.
    QString address() const;
    // player_api.php with the credentials, and `action` (with `extra` query items, "&k=v...")
    // when one is given.
    QUrl apiUrl(const QString& action = {}, const QString& extra = {}) const;
    // xmltv.php with the credentials: the account's programme guide.
    QUrl guideUrl() const;
    // The live stream of `streamId` in the container `extension` ("m3u8", "ts").
    QString streamUrl(const QString& streamId, const QString& extension) const;
};

// Whether `source` is written as an account (xtream:// or xtreams://).
bool isAccountAddress(const QString& source);

// Reads xtream://USER@host[:port] or xtreams://...: the server with an http or https scheme and
// the user; a password written in the address (xtream://USER:PASS@...) is taken too. Returns an
// invalid account, with `error` saying why, for anything else.
PortalAccount parseAccountAddress(const QString& source, QString* error = nullptr);

} // namespace orvanto
