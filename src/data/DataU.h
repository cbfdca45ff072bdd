#pragma once

// The configuration document (Data.xml): the settings, the global hot key
// and the default categories.

#include "data/ToDoU.h"
#include "data/ValueForms.h"

class TXMLHotKeyType : public TXMLNode {
public:
    static constexpr const char* kElementName = "HotKey";
    using TXMLNode::TXMLNode;

    bool Shift() const { return ReadFlag("Shift"); }
    bool Ctrl() const { return ReadFlag("Ctrl"); }
    bool Alt() const { return ReadFlag("Alt"); }
    int Key() const { return ReadInteger("Key"); }

    void SetShift(bool value) const { WriteFlag("Shift", value); }
    void SetCtrl(bool value) const { WriteFlag("Ctrl", value); }
    void SetAlt(bool value) const { WriteFlag("Alt", value); }
    void SetKey(int value) const { WriteInteger("Key", value); }
};

// The account whose calendars the tabs sync with. The password is not
// here: it lives in the desktop's store of secrets.
class TXMLSyncType : public TXMLNode {
public:
    static constexpr const char* kElementName = "Sync";
    static constexpr int kDefaultInterval = 5;
    using TXMLNode::TXMLNode;

    // The server's address as the user typed it; empty: no account.
    QString Server() const { return ReadText("Server"); }
    QString User() const { return ReadText("User"); }
    // Minutes between two runs; kDefaultInterval where none is stored or
    // the stored one is not a positive number.
    int Interval() const {
        int minutes = 0;
        // Read without adding an empty element to the account.
        const bool stored =
            ValueForms::TryParseInteger(PresentText(Element(), "Interval").value_or(""), minutes);
        return stored && minutes > 0 ? minutes : kDefaultInterval;
    }

    // The SHA-256 fingerprint (hex) of the one certificate the user chose
    // to trust although the system's certificates do not vouch for it.
    QString Certificate() const { return ReadText("Certificate"); }
    // The user accepted that over plain HTTP to another computer the
    // password travels readable.
    bool PlainHttpAccepted() const { return ReadRaw("PlainHttp") == "1"; }

    void SetServer(const QString& value) const { WriteText("Server", value); }
    void SetUser(const QString& value) const { WriteText("User", value); }
    void SetInterval(int value) const { WriteInteger("Interval", value); }
    void SetCertificate(const QString& value) const { WriteText("Certificate", value); }
    void SetPlainHttpAccepted(bool value) const { WriteFlag("PlainHttp", value); }
};

class TXMLConfigurationType : public TXMLNode {
public:
    static constexpr const char* kElementName = "Configuration";
    using TXMLNode::TXMLNode;

    int LastTab() const { return ReadInteger("LastTab"); }
    QString LastTaskSort() const { return ReadText("LastTaskSort"); }
    QString LastTaskCategory() const { return ReadText("LastTaskCategory"); }
    int OnStartup() const { return ReadInteger("OnStartup"); }
    bool HotKeyEnabled() const { return ReadFlag("HotKeyEnabled"); }
    TXMLHotKeyType HotKey() const { return ChildObject<TXMLHotKeyType>("HotKey"); }
    bool CheckForUpdates() const { return ReadFlag("CheckForUpdates"); }
    bool StickToBorders() const { return ReadFlag("StickToBorders"); }
    bool SpecialFX() const { return ReadFlag("SpecialFX"); }
    bool AlwaysOnTop() const { return ReadFlag("AlwaysOnTop"); }
    bool ShowWelcome() const { return ReadFlag("ShowWelcome"); }
    bool IWantToVisible() const { return ReadFlag("IWantToVisible"); }
    // The maker's web site, "host" or "host:port"; empty means none.
    QString WebSite() const { return ReadText("WebSite"); }
    TXMLSyncType Sync() const { return ChildObject<TXMLSyncType>("Sync"); }
    // Whether a sync account was ever set up; asking adds nothing to the
    // file, as reading Sync() would.
    bool HasSync() const { return bool(Element().child("Sync")); }

    void SetLastTab(int value) const { WriteInteger("LastTab", value); }
    void SetLastTaskSort(const QString& value) const { WriteText("LastTaskSort", value); }
    void SetLastTaskCategory(const QString& value) const { WriteText("LastTaskCategory", value); }
    void SetOnStartup(int value) const { WriteInteger("OnStartup", value); }
    void SetHotKeyEnabled(bool value) const { WriteFlag("HotKeyEnabled", value); }
    void SetCheckForUpdates(bool value) const { WriteFlag("CheckForUpdates", value); }
    void SetStickToBorders(bool value) const { WriteFlag("StickToBorders", value); }
    void SetSpecialFX(bool value) const { WriteFlag("SpecialFX", value); }
    void SetAlwaysOnTop(bool value) const { WriteFlag("AlwaysOnTop", value); }
    void SetShowWelcome(bool value) const { WriteFlag("ShowWelcome", value); }
    void SetIWantToVisible(bool value) const { WriteFlag("IWantToVisible", value); }
    void SetWebSite(const QString& value) const { WriteText("WebSite", value); }
};

class TXMLDefaultCategoriesType : public TXMLCollection<TXMLCategoryType> {
public:
    using TXMLCollection::TXMLCollection;
    TXMLCategoryType Category(int index) const { return At(index); }
};

class TXMLDataType : public TXMLNode {
public:
    static constexpr const char* kElementName = "Data";
    using TXMLNode::TXMLNode;

    TXMLDefaultCategoriesType DefaultCategories() const {
        return ChildObject<TXMLDefaultCategoriesType>("DefaultCategories");
    }
    TXMLConfigurationType Configuration() const {
        return ChildObject<TXMLConfigurationType>("Configuration");
    }
};

// The parsed configuration file. Load and save raise TError.
class TDataDocument final : public TXMLDocument {
public:
    TDataDocument() : TXMLDocument(TXMLDataType::kElementName) {}
    TXMLDataType Data() { return {RootElement(), this}; }
};
