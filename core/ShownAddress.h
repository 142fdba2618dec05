#pragma once

#include <QString>

namespace orvanto {

// What a user, a log or a report may see of an address, or of a text that holds addresses: the
// same with the passwords hidden ("•••"). Portals put an account's password into every stream
// address (/live/USER/PASSWORD/ID.ts, /timeshift/USER/PASSWORD/..., the same for movie and
// series) and into their own queries (password=...); any address may carry one before its host
// (http://USER:PASSWORD@host).
QString shownAddress(const QString& text);

} // namespace orvanto
