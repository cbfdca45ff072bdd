#pragma once

#include <QString>

// The maker's pages that the Help menu, the welcome window and the About
// window open in the browser.
enum class TWebPage {
    HomePage,     // the site itself
    ProductPage,  // "Tasklume on the Web", also the update offer's page
    SupportForum, // "Online Support"
};

// The address of `page` on the web site of the `WebSite` setting ("host" or
// "host:port", see WebSiteAddress.h). Empty when the setting is empty or
// names more than a site root: then there is no page to open, and the
// commands that open one are disabled.
QString WebPageAddress(const QString& webSite, TWebPage page);
