#include "util/WebLinks.h"

#include <gtest/gtest.h>

TEST(WebLinks, ThePagesLieOnTheSiteOfTheSetting) {
    struct TCase {
        const char* WebSite;
        const char* Home;
        const char* Product;
        const char* Forum;
    };
    // The port stays part of the host in the result. In "[::1]:8080" the brackets keep the colons
    // of the address apart from the one before the port.
    const TCase cases[] = {
        {"korvane.example", "http://korvane.example", "http://korvane.example/Tasklume/product.php",
         "http://korvane.example/phorum/list.php?f=4"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080", "http://127.0.0.1:8080/Tasklume/product.php",
         "http://127.0.0.1:8080/phorum/list.php?f=4"},
        {"[::1]:8080", "http://[::1]:8080", "http://[::1]:8080/Tasklume/product.php",
         "http://[::1]:8080/phorum/list.php?f=4"},
        {"localhost", "http://localhost", "http://localhost/Tasklume/product.php",
         "http://localhost/phorum/list.php?f=4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.WebSite);
        EXPECT_EQ(WebPageAddress(c.WebSite, TWebPage::HomePage), c.Home);
        EXPECT_EQ(WebPageAddress(c.WebSite, TWebPage::ProductPage), c.Product);
        EXPECT_EQ(WebPageAddress(c.WebSite, TWebPage::SupportForum), c.Forum);
    }
}

// A setting that is empty, or that names more than a site root, gives no
// address, so the links cannot be pointed anywhere but the maker's pages.
TEST(WebLinks, ASettingThatIsNoSiteRootGivesNoPage) {
    // Even a lone trailing slash is refused, and blanks or a line feed at the ends are not trimmed
    // away. A colon must be followed by a port number in range, which rules out 99999 and also
    // "javascript:alert(1)".
    const char* const refused[] = {
        "",
        "korvane.example/",
        "korvane.example/other/page.html",
        "korvane.example?page=evil",
        "korvane.example#top",
        "user@korvane.example",
        "user:secret@korvane.example",
        " korvane.example",
        "korvane.example ",
        "korvane example",
        "korvane.example\n",
        "http://korvane.example",
        "https://korvane.example",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "korvane.example:",
        "korvane.example:99999",
        "korvane.example:80/x",
    };
    for (const char* webSite : refused) {
        SCOPED_TRACE(webSite);
        // The pages are tried one by one, because a refused setting must not slip through for a
        // single one of them.
        for (const TWebPage page :
             {TWebPage::HomePage, TWebPage::ProductPage, TWebPage::SupportForum})
            EXPECT_EQ(WebPageAddress(webSite, page), QString());
    }
}
