#include "SyncTestSupport.h"
#include "sync/ICalendarObject.h"
#include "util/Error.h"

#include <gtest/gtest.h>

namespace {

QByteArray WithLfLineEnds(QByteArray text) {
    return text.replace("\r\n", "\n");
}

struct TTextCase {
    const char* name;
    QByteArray text;
};

std::string TextCaseName(const testing::TestParamInfo<TTextCase>& info) {
    return info.param.name;
}

class ObjectReadAndWrittenBack : public testing::TestWithParam<TTextCase> {};

const TTextCase kTexts[] = {
    {"ForeignWithCrLf", ForeignObjectText()},
    {"ForeignWithLf", WithLfLineEnds(ForeignObjectText())},
    {"ByteOrderMarkAndTrailingBlankLines",
     "\xEF\xBB\xBF" +
         Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "UID:a", "END:VTODO", "END:VCALENDAR", "", ""})},
    {"BlankLineInside", Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "UID:a", "", "SUMMARY:b",
                              "END:VTODO", "END:VCALENDAR"})},
    {"NoLineEndAtTheEnd", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR"},
    {"LowerCaseNamesAndALineWithoutColon", Crlf({"begin:vcalendar", "Begin:VTODO", "summary:x",
                                                 "a broken line", "End:Vtodo", "end:VCALENDAR"})},
};

} // namespace

TEST_P(ObjectReadAndWrittenBack, IsTheSameByteForByte) {
    EXPECT_EQ(ParseObject(GetParam().text).Serialize(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ObjectReadAndWrittenBack, testing::ValuesIn(kTexts), TextCaseName);

TEST(ICalendarObject, ChangingALineLeavesEveryOtherByteAsItWas) {
    const QByteArray original = ForeignObjectText();
    TICalendarObject object = ParseObject(original);
    TICalendarComponent& task = *object.Task();
    task.SetProperty(TICalendarProperty::Text("SUMMARY", QStringLiteral("Water the roses")));
    task.RemoveProperties("PRIORITY");
    task.Components("VALARM").front()->SetProperty(TICalendarProperty("ACTION", "AUDIO"));

    QByteArray expected = original;
    expected.replace("SUMMARY:Water the plants\r\n", "SUMMARY:Water the roses\r\n");
    expected.replace("PRIORITY:3\r\n", "");
    expected.replace("ACTION:DISPLAY\r\n", "ACTION:AUDIO\r\n");
    EXPECT_EQ(object.Serialize(), expected);
}

TEST(ICalendarObject, TheTaskIsTheVTodoWithoutRecurrenceId) {
    const TICalendarObject foreign = ParseObject(ForeignObjectText());
    ASSERT_NE(foreign.Task(), nullptr);
    EXPECT_EQ(foreign.Task()->FindProperty("SUMMARY")->Text(), "Water the plants");

    const TICalendarObject onlyAnOccurrence =
        ParseObject(Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "RECURRENCE-ID:20240101T000000Z",
                          "SUMMARY:one", "END:VTODO", "END:VCALENDAR"}));
    ASSERT_NE(onlyAnOccurrence.Task(), nullptr);
    EXPECT_EQ(onlyAnOccurrence.Task()->FindProperty("SUMMARY")->Text(), "one");

    const TICalendarObject anEvent =
        ParseObject(Crlf({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "END:VEVENT", "END:VCALENDAR"}));
    EXPECT_EQ(anEvent.Task(), nullptr);
}

TEST(ICalendarObject, NewPropertiesGoBeforeTheNestedComponentsAndNewComponentsAtTheEnd) {
    TICalendarObject object =
        ParseObject(Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "UID:a", "BEGIN:VALARM",
                          "TRIGGER:-PT5M", "END:VALARM", "END:VTODO", "END:VCALENDAR"}));
    TICalendarComponent& task = *object.Task();
    task.SetProperty(TICalendarProperty::Text("SUMMARY", QStringLiteral("new")));
    TICalendarComponent alarm("VALARM");
    alarm.AddProperty(TICalendarProperty("TRIGGER", "-PT1H"));
    task.AddComponent(std::move(alarm));

    EXPECT_EQ(object.Serialize(),
              Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "UID:a", "SUMMARY:new", "BEGIN:VALARM",
                    "TRIGGER:-PT5M", "END:VALARM", "BEGIN:VALARM", "TRIGGER:-PT1H", "END:VALARM",
                    "END:VTODO", "END:VCALENDAR"}));

    task.RemoveComponent(task.Components("VALARM").front());
    EXPECT_EQ(task.Components("VALARM").size(), 1u);
    EXPECT_EQ(task.Components("VALARM").front()->FindProperty("TRIGGER")->Value(), "-PT1H");
}

TEST(ICalendarObject, SettingWhatALineAlreadySaysKeepsItsOwnFolding) {
    const QByteArray original = Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "SUMMARY:Water", " the",
                                      "  plants", "END:VTODO", "END:VCALENDAR"});
    TICalendarObject object = ParseObject(original);
    object.Task()->SetProperty(TICalendarProperty::Text("summary", "Waterthe plants"));
    EXPECT_EQ(object.Serialize(), original);
}

TEST(ICalendarProperty, ReadsNameParametersAndValue) {
    const TICalendarProperty property = TICalendarProperty::Read(
        "x-color;X-Scheme=\"rgb;legacy:v2\";X-ALPHA=0.5,0.7:#33:66ff", "raw");
    EXPECT_EQ(property.Name(), "X-COLOR");
    EXPECT_EQ(property.Value(), "#33:66ff") << "the value runs from the first colon outside quotes";
    ASSERT_EQ(property.Parameters().size(), 2u);
    EXPECT_EQ(property.Parameter("X-SCHEME"), QStringLiteral("rgb;legacy:v2"));
    EXPECT_EQ(property.Parameters()[1].values, QStringList({"0.5", "0.7"}));
    EXPECT_EQ(property.Parameter("TZID"), std::nullopt);
    EXPECT_EQ(property.Serialized(), "raw") << "a line read is written back as it came";

    EXPECT_EQ(TICalendarProperty::Read("just words", "just words").Name(), "")
        << "a line without a colon is no property";
    EXPECT_EQ(TICalendarProperty::Read("X-A;B=\"open:x", "").Name(), "")
        << "a quote that never closes hides the colon";
}

TEST(ICalendarProperty, WritesParametersQuotedWhereTheyMustBe) {
    const TICalendarProperty property(
        "X-A", "v", {{"X-PLAIN", {"one", "two"}}, {"X-QUOTED", {"a:b", "c\"d;e"}}});
    EXPECT_EQ(property.Serialized(), "X-A;X-PLAIN=one,two;X-QUOTED=\"a:b\",\"cd;e\":v\r\n");
}

TEST(ICalendarProperty, NoValueCanStartALineOfItsOwn) {
    EXPECT_EQ(TICalendarProperty::Text("SUMMARY", "x\r\nEND:VTODO\nBEGIN:VEVENT").Serialized(),
              "SUMMARY:x\\nEND:VTODO\\nBEGIN:VEVENT\r\n");
    EXPECT_EQ(TICalendarProperty("X-A\r\n", "1\r\nEND:VTODO", {{"X-P", {"a\nb"}}}).Serialized(),
              "X-A;X-P=ab:1END:VTODO\r\n");
}

namespace {

struct TEscapeCase {
    const char* wire;
    const char* text;
};

} // namespace

TEST(ICalendarText, EscapesAndUnescapesText) {
    const TEscapeCase both[] = {
        {"plain", "plain"},
        {"a\\,b\\;c\\\\d", "a,b;c\\d"},
        {"two\\nlines", "two\nlines"},
        {"K\xC3\xBC"
         "che \xE2\x82\xAC",
         "K\xC3\xBC"
         "che \xE2\x82\xAC"},
        {"tab\tkept", "tab\tkept"},
    };
    for (const TEscapeCase& c : both) {
        EXPECT_EQ(ICalendarText::UnescapeText(c.wire), QString::fromUtf8(c.text)) << c.wire;
        EXPECT_EQ(ICalendarText::EscapeText(QString::fromUtf8(c.text)), c.wire) << c.text;
    }

    const TEscapeCase readOnly[] = {
        {"upper\\Ncase", "upper\ncase"},
        {"unknown \\x escape", "unknown \\x escape"},
        {"colon \\: from old programs", "colon \\: from old programs"},
        {"trailing\\", "trailing\\"},
    };
    for (const TEscapeCase& c : readOnly)
        EXPECT_EQ(ICalendarText::UnescapeText(c.wire), QString::fromUtf8(c.text)) << c.wire;

    const TEscapeCase writeOnly[] = {
        {"crlf\\nline", "crlf\r\nline"},
        {"cr\\nline", "cr\rline"},
        {"bell", "be\x07ll"},
    };
    for (const TEscapeCase& c : writeOnly)
        EXPECT_EQ(ICalendarText::EscapeText(QString::fromUtf8(c.text)), c.wire) << c.wire;
}

TEST(ICalendarText, SplitsListsOnlyAtUnescapedCommas) {
    EXPECT_EQ(ICalendarText::UnescapeTextList("Home,Garden\\, shed,,x\\\\"),
              QStringList({"Home", "Garden, shed", "", "x\\"}));
}

namespace {

struct TFoldCase {
    const char* name;
    QString line;
};

class Folding : public testing::TestWithParam<TFoldCase> {};

std::string FoldCaseName(const testing::TestParamInfo<TFoldCase>& info) {
    return info.param.name;
}

QString Repeated(const char* utf8, int times) {
    return QString::fromUtf8(utf8).repeated(times);
}

const TFoldCase kFoldCases[] = {
    {"Ascii74", "SUMMARY:" + Repeated("a", 66)},
    {"Ascii75", "SUMMARY:" + Repeated("a", 67)},
    {"Ascii76", "SUMMARY:" + Repeated("a", 68)},
    {"Ascii300", "DESCRIPTION:" + Repeated("x", 288)},
    {"TwoOctetCharacters", "SUMMARY:" + Repeated("\xC3\xA4", 90)},
    {"ThreeOctetCharactersOverTheEdge", "SUMMARY:a" + Repeated("\xE2\x82\xAC", 70)},
    {"FourOctetCharactersOverTheEdge", "SUMMARY:ab" + Repeated("\xF0\x9F\x8C\xB1", 50)},
    {"Mixed", "SUMMARY:" + Repeated("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8C\xB1", 30)},
};

} // namespace

TEST_P(Folding, KeepsLinesWithin75OctetsAndCharactersWhole) {
    const QByteArray line = GetParam().line.toUtf8();
    const QByteArray folded = ICalendarText::Fold(line);
    ASSERT_TRUE(folded.endsWith("\r\n"));

    QByteArray unfolded;
    const QByteArrayList physical = folded.chopped(2).split('\n');
    for (qsizetype i = 0; i < physical.size(); ++i) {
        QByteArray part = physical[i];
        if (i + 1 < physical.size()) {
            ASSERT_TRUE(part.endsWith('\r'));
            part.chop(1);
        }
        EXPECT_LE(part.size(), 75) << "line " << i;
        if (i > 0) {
            ASSERT_TRUE(part.startsWith(' ')) << "a continuation starts with a space";
            part.remove(0, 1);
        }
        EXPECT_EQ(QString::fromUtf8(part).toUtf8(), part) << "line " << i << " cuts a character";
        unfolded += part;
    }
    EXPECT_EQ(unfolded, line);
    EXPECT_EQ(physical.size() == 1, line.size() <= 75) << "folded only when it must be";
}

INSTANTIATE_TEST_SUITE_P(Lines, Folding, testing::ValuesIn(kFoldCases), FoldCaseName);

TEST(ICalendarText, FoldedLinesAreReadBackWhole) {
    const QString summary = Repeated("Gie\xC3\x9F die Pflanzen \xF0\x9F\x8C\xB1, ", 12);
    TICalendarObject object =
        ParseObject(Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "END:VTODO", "END:VCALENDAR"}));
    object.Task()->SetProperty(TICalendarProperty::Text("SUMMARY", summary));
    const TICalendarObject reread = ParseObject(object.Serialize());
    EXPECT_EQ(reread.Task()->FindProperty("SUMMARY")->Text(), summary);
}

namespace {

struct TBrokenCase {
    const char* name;
    QByteArray text;
    const char* said; // part of the message
};

class BrokenObject : public testing::TestWithParam<TBrokenCase> {};

std::string BrokenCaseName(const testing::TestParamInfo<TBrokenCase>& info) {
    return info.param.name;
}

QByteArray Nested(int depth) {
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += i == 0 ? "BEGIN:VCALENDAR\r\n" : "BEGIN:X-LEVEL\r\n";
    for (int i = depth - 1; i >= 0; --i)
        text += i == 0 ? "END:VCALENDAR\r\n" : "END:X-LEVEL\r\n";
    return text;
}

const TBrokenCase kBroken[] = {
    {"Empty", "", "does not begin with BEGIN:VCALENDAR"},
    {"AnHtmlPage", "<html><body>Log in</body></html>\r\n", "does not begin with BEGIN:VCALENDAR"},
    {"AVCard", Crlf({"BEGIN:VCARD", "END:VCARD"}), "does not begin with BEGIN:VCALENDAR"},
    {"CutShort", Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "SUMMARY:x"}), "ends inside VTODO"},
    {"CrossedEnds",
     Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "BEGIN:VALARM", "END:VTODO", "END:VCALENDAR"}),
     "END:VTODO at line 4 closes BEGIN:VALARM"},
    {"TextAfterTheEnd", Crlf({"BEGIN:VCALENDAR", "END:VCALENDAR", "BEGIN:VCALENDAR"}),
     "line 3 follows END:VCALENDAR"},
    {"NestedTooDeep", Nested(TICalendarObject::kMaxDepth + 1), "nested more than 16 deep"},
    {"TooLarge",
     Crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO"}) + "DESCRIPTION:" +
         QByteArray(TICalendarObject::kMaxBytes, 'x') + Crlf({"", "END:VTODO", "END:VCALENDAR"}),
     "Tasklume takes tasks of up to 1024 KiB"},
};

} // namespace

TEST_P(BrokenObject, IsRefusedWithAMessageThatNamesTheObject) {
    try {
        TICalendarObject::Parse(GetParam().text, QStringLiteral("/calendars/anna/tasks/x.ics"));
        FAIL() << "read without an error";
    } catch (const TError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("/calendars/anna/tasks/x.ics")))
            << error.what();
        EXPECT_TRUE(error.message().contains(QLatin1String(GetParam().said))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, BrokenObject, testing::ValuesIn(kBroken), BrokenCaseName);

TEST(ICalendarObject, ReadsComponentsNestedToTheLimit) {
    const QByteArray text = Nested(TICalendarObject::kMaxDepth);
    EXPECT_EQ(ParseObject(text).Serialize(), text);
}
