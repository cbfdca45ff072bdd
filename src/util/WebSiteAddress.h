#pragma once

#include <QString>

// Addresses on the maker's web site, whose host is a setting ("host" or
// "host:port"). The setting is plain text anyone can edit, so only a bare
// host is taken: a host name, an IPv4 address or a bracketed IPv6
// address, with an optional port. A scheme, user information, a path, a
// query, a fragment or blanks make it no host at all, so the setting can
// never turn a request into one for some other address.
bool IsWebSiteHost(const QString& host);

// "http://" + host + path (path starting with '/'); empty when `host` is
// not a web site host.
QString WebSiteAddress(const QString& host, const QString& path);
