/*
 * Maps each page to a fixed path and leaves checking the host to WebSiteAddress, whose empty
 * result passes through unchanged.
 */
#include "util/WebLinks.h"

#include "util/WebSiteAddress.h"

QString WebPageAddress(const QString& webSite, TWebPage page) {
    switch (page) {
    case TWebPage::HomePage:
        return WebSiteAddress(webSite, QString());
    case TWebPage::ProductPage:
        return WebSiteAddress(webSite, QStringLiteral("/Tasklume/product.php"));
    case TWebPage::SupportForum:
        return WebSiteAddress(webSite, QStringLiteral("/phorum/list.php?f=4"));
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}
