/*
 * Checks which texts are accepted as a web host and how an address is put together from a host and
 * a path.
 */
#include "util/WebSiteAddress.h"

#include <gtest/gtest.h>

TEST(WebSiteAddress, TakesOnlyABareHostWithAnOptionalPort) {
    struct Case {
        QString host;
        bool valid;
    };
    // Ports run from 1 to 65535, so 0 and 65536 are refused, as is a colon with nothing after it.
    // An IPv6 address needs its brackets. Underscores, a trailing dot and letters beyond ASCII are
    // accepted, but an empty label as in "a..b" is not.
    const Case cases[] = {
        {"www.example.com", true},
        {"example.com:8080", true},
        {"localhost", true},
        {"my_host.example", true},
        {"example.com.", true},
        {"127.0.0.1", true},
        {"127.0.0.1:65535", true},
        {"[::1]", true},
        {"[2001:db8::7]:81", true},
        {QStringLiteral("b\u00FCcher.example"), true},
        {"", false},
        {"evil.com/x?y", false},
        {"evil.com/", false},
        {"evil.com?x", false},
        {"evil.com#x", false},
        {"user@host", false},
        {"user:pass@host:80", false},
        {"a b", false},
        {" example.com", false},
        {"example.com\n", false},
        {"http://example.com", false},
        {"//example.com", false},
        {"example.com:", false},
        {"example.com:0", false},
        {"example.com:65536", false},
        {"example.com:80:80", false},
        {"example.com:8o", false},
        {"-example.com", false},
        {"a..b", false},
        {".example.com", false},
        {"example.com\\x", false},
        {"[::1", false},
        {"::1", false},
        {"[zz::1]", false},
        {"%2F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        EXPECT_EQ(IsWebSiteHost(c.host), c.valid);
        // The address must be empty exactly when the host is refused, so the two functions cannot
        // drift apart.
        EXPECT_EQ(WebSiteAddress(c.host, "/Tasklume/product.php").isEmpty(), !c.valid);
    }
}

TEST(WebSiteAddress, PutsTheHostBetweenTheSchemeAndThePath) {
    // The path brings its own leading slash; none is added between host and path.
    EXPECT_EQ(WebSiteAddress("example.com:81", "/Tasklume/updates.ini"),
              "http://example.com:81/Tasklume/updates.ini");
    EXPECT_EQ(WebSiteAddress("[::1]", "/Tasklume/product.php"),
              "http://[::1]/Tasklume/product.php");
}
