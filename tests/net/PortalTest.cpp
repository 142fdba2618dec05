#include "core/ShownAddress.h"
#include "net/JsonItems.h"
#include "net/PortalAccount.h"
#include "net/PortalChannels.h"
#include "net/PortalLogin.h"
#include "net/PortalShortGuide.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace orvanto;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Read {
    QList<QJsonObject> items;
    QString error;
    bool markup = false;
    qsizetype skipped = 0;
};

// The items of `text`, fed `step` bytes at a time.
Read readItems(const QByteArray& text, qsizetype step) {
    Read read;
    JsonItems reader([&read](const QJsonObject& item) { read.items.append(item); });
    for (qsizetype at = 0; at < text.size(); at += step) {
        if (!reader.feed(QByteArrayView(text).sliced(at, qMin(step, text.size() - at)))) {
            break;
        }
    }
    reader.finish();
    read.error = reader.error();
    read.markup = reader.isMarkup();
    read.skipped = reader.skipped();
    return read;
}

QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

constexpr qint64 Now = 1765000000; // 6 December 2025

} // namespace

TEST(JsonItems, ReadsTheObjectsOfAListInPiecesOfAnySize) {
    const QByteArray text =
        R"( [ {"name":"A \"one\" ]}","n":1}, null, 5, {"name":"B","x":{"y":[1,{"z":2}]}},
                             {"name":"C, [x]"} ] )";
    for (qsizetype step : {1, 2, 3, 7, 64, 4096}) {
        const Read read = readItems(text, step);
        const QList<QJsonObject>& items = read.items;
        ASSERT_EQ(items.size(), 3) << step;
        EXPECT_EQ(items[0][u"name"_s].toString(), u"A \"one\" ]}"_s);
        EXPECT_EQ(items[1][u"x"_s][u"y"_s][1][u"z"_s].toInt(), 2);
        EXPECT_EQ(items[2][u"name"_s].toString(), u"C, [x]"_s);
        EXPECT_TRUE(read.error.isEmpty()) << step;
    }
}

TEST(JsonItems, AnObjectKeyedByIdGivesItsValues) {
    const Read read = readItems(R"({"101":{"name":"A"},"102":{"name":"B"},"count":2})", 5);
    ASSERT_EQ(read.items.size(), 2);
    EXPECT_EQ(read.items[1][u"name"_s].toString(), u"B"_s);
    EXPECT_TRUE(read.error.isEmpty());
}

TEST(JsonItems, WhatIsNoWholeListIsToldApart) {
    const Read page = readItems("<!DOCTYPE html><html>Forbidden</html>", 4);
    EXPECT_TRUE(page.markup);
    EXPECT_FALSE(page.error.isEmpty());

    EXPECT_EQ(readItems("", 4).error, u"it is empty"_s);

    // Cut off: what came whole is kept, and the end is missed.
    const Read cut = readItems(R"([{"name":"A"},{"name":"B"},{"na)", 3);
    EXPECT_EQ(cut.items.size(), 2);
    EXPECT_EQ(cut.error, u"it ends before the JSON list does"_s);

    EXPECT_FALSE(readItems(R"([{"a":1}] [{"b":2}])", 100).error.isEmpty());
}

TEST(JsonItems, AnItemTooLargeOrBrokenIsSkippedAndTheRestRead) {
    QByteArray huge = R"([{"name":")" + QByteArray(JsonItems::MaxItemBytes, 'x') +
                      R"("},{"name":"B",},{"name":"C"}])";
    const Read read = readItems(huge, 1000);
    ASSERT_EQ(read.items.size(), 1);
    EXPECT_EQ(read.items[0][u"name"_s].toString(), u"C"_s);
    EXPECT_EQ(read.skipped, 2);
    EXPECT_TRUE(read.error.isEmpty());
}

TEST(PortalAccountAddress, IsReadAndWrittenWithoutItsPassword) {
    QString error;
    PortalAccount account = parseAccountAddress(u"xtream://me@portal.example:8080"_s, &error);
    ASSERT_TRUE(account.isValid()) << error.toStdString();
    EXPECT_EQ(account.server.toString(), u"http://portal.example:8080"_s);
    EXPECT_EQ(account.user, u"me"_s);
    EXPECT_TRUE(account.password.isEmpty());

    account = parseAccountAddress(u"xtreams://me:pw@portal.example"_s);
    EXPECT_EQ(account.server.scheme(), u"https"_s);
    EXPECT_EQ(account.password, u"pw"_s);
    EXPECT_EQ(account.address(), u"xtreams://me@portal.example"_s);

    for (const QString& bad : {u"xtream://portal.example"_s, u"http://me@portal.example"_s,
                               u"xtream://me@portal.example/live/x"_s, u"xtream://me@"_s}) {
        EXPECT_FALSE(parseAccountAddress(bad, &error).isValid()) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PortalAccountAddress, CredentialsWithUrlCharactersStayWhole) {
    PortalAccount account;
    account.server = QUrl(u"http://portal.example:8080"_s);
    account.user = u"me+you"_s;
    account.password = u"a&b=c/d%e#f"_s;
    const QUrlQuery query(account.apiUrl(u"get_live_streams"_s));
    EXPECT_EQ(query.queryItemValue(u"username"_s, QUrl::FullyDecoded), account.user);
    EXPECT_EQ(query.queryItemValue(u"password"_s, QUrl::FullyDecoded), account.password);
    EXPECT_EQ(query.queryItemValue(u"action"_s), u"get_live_streams"_s);

    const QUrl stream(account.streamUrl(u"101"_s, u"ts"_s));
    EXPECT_EQ(stream.path(QUrl::FullyEncoded).count(u'/'), 4) << stream.toString().toStdString();
    EXPECT_EQ(stream.path(QUrl::FullyDecoded), u"/live/me+you/a&b=c/d%e#f/101.ts"_s);
}

TEST(PortalLoginAnswer, AnActiveAccountIsReadWhateverTheTypesOfItsValues) {
    const QByteArray asStrings =
        R"({"user_info":{"auth":"1","status":"Active","exp_date":"1767225600","is_trial":"1",
            "active_cons":"1","max_connections":"2","allowed_output_formats":["ts"]},
            "server_info":{"timezone":"Pacific/Kiritimati","timestamp_now":"1765000000"}})";
    const QByteArray asNumbers =
        R"({"user_info":{"auth":1,"status":"Active","exp_date":1767225600,"is_trial":1,
            "active_cons":1,"max_connections":2,"allowed_output_formats":["TS"],"message":null},
            "server_info":{"timezone":"Pacific/Kiritimati","timestamp_now":1765000000}})";
    for (const QByteArray& body : {asStrings, asNumbers}) {
        const PortalLoginRead read = readPortalLogin(200, body, Now);
        EXPECT_TRUE(read.refusal.isEmpty()) << read.refusal.toStdString();
        EXPECT_EQ(read.login.expiry, 1767225600);
        EXPECT_TRUE(read.login.trial);
        EXPECT_EQ(read.login.maxConnections, 2);
        EXPECT_EQ(read.login.streamExtension(), u"ts"_s);
        EXPECT_EQ(read.login.timeZone, "Pacific/Kiritimati");
        EXPECT_EQ(
            accountStateText(read.login, Now),
            u"active until 1 January 2026 (25 days left), 1 of 2 connections in use, trial"_s);
    }
    const PortalLoginRead open =
        readPortalLogin(200, R"({"user_info":{"auth":1,"status":"Active","exp_date":null}})", Now);
    EXPECT_TRUE(open.refusal.isEmpty());
    EXPECT_EQ(open.login.streamExtension(), u"m3u8"_s);
    EXPECT_EQ(accountStateText(open.login, Now), u"active, no expiry"_s);
}

TEST(PortalLoginAnswer, EveryRefusalIsSaidInWords) {
    struct Case {
        int status;
        QByteArray body;
        QString refusal;
    };
    const QList<Case> cases{
        {200, R"({"user_info":{"auth":0}})", u"wrong user name or password"_s},
        {200, "[]", u"wrong user name or password"_s},
        {200, R"({"user_info":{"auth":1,"status":"Expired","exp_date":"1764547200"}})",
         u"the account has expired on 1 December 2025"_s},
        // Past its date though the portal still calls it active.
        {200, R"({"user_info":{"auth":1,"status":"Active","exp_date":"1764547200"}})",
         u"the account has expired on 1 December 2025"_s},
        {200, R"({"user_info":{"auth":1,"status":"Disabled"}})", u"the account is disabled"_s},
        {200, R"({"user_info":{"auth":1,"status":"Banned"}})", u"the account is banned"_s},
        {200, "<html><body>Welcome to nginx</body></html>",
         u"the server answered with a web page, not a portal"_s},
        {884, "", u"the provider refuses this player (884)"_s},
        {200, "", u"the provider refuses this player (an empty answer)"_s},
        {401, "", u"wrong user name or password, or the account may not use this server (401)"_s},
        {200, R"({"status":"ok"})", u"the server's answer is no portal's (it has no user_info)"_s},
        {200, "{\"user_info\":", u"the server's answer is no portal's (not JSON)"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readPortalLogin(c.status, c.body, Now).refusal, c.refusal) << c.body.data();
    }
}

TEST(PortalChannel, BecomesAnEntryOfTheAccount) {
    PortalAccount account;
    account.server = QUrl(u"http://portal.example:8080"_s);
    account.user = u"me"_s;
    account.password = u"pw"_s;
    PortalLogin login;
    login.timeZone = "Europe/Berlin";
    PortalCategories categories;
    EXPECT_TRUE(
        readPortalCategory(object(R"({"category_id":3,"category_name":"News"})"), categories));
    EXPECT_FALSE(
        readPortalCategory(object(R"({"category_id":null,"category_name":"X"})"), categories));

    std::optional<M3uEntry> entry = portalEntry(
        object(
            R"({"num":"1","name":"News 24","stream_id":"101","stream_icon":"http://i.example/1.png",
                   "epg_channel_id":"news24.example","category_id":"3","tv_archive":"1",
                   "tv_archive_duration":5})"),
        account, login, categories);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, u"News 24"_s);
    EXPECT_EQ(entry->address, u"http://portal.example:8080/live/me/pw/101.m3u8"_s);
    EXPECT_EQ(entry->group, u"News"_s);
    EXPECT_EQ(entry->tags.id(), u"news24.example"_s);
    EXPECT_EQ(entry->tags.logo(), u"http://i.example/1.png"_s);
    EXPECT_EQ(entry->catchup.kind, Catchup::Kind::Xc);
    EXPECT_EQ(entry->catchup.days, 5);
    EXPECT_EQ(entry->catchup.timeZone, "Europe/Berlin");

    // A name sent as a number, nulls, no archive, a logo that is no web address.
    entry = portalEntry(object(R"({"name":12345,"stream_id":7,"stream_icon":"javascript:x",
                                   "epg_channel_id":null,"category_id":null,"tv_archive":0})"),
                        account, login, categories);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, u"12345"_s);
    EXPECT_TRUE(entry->tags.logo().isEmpty());
    EXPECT_TRUE(entry->group.isEmpty());
    EXPECT_FALSE(entry->catchup.enabled());

    for (const char* bad : {R"({"name":"X"})", R"({"name":"X","stream_id":"1/../2"})",
                            R"({"name":"X","stream_id":""})"}) {
        EXPECT_FALSE(portalEntry(object(bad), account, login, categories)) << bad;
    }
}

TEST(ShownAddressOf, AddressesAndTextsHideTheirPasswords) {
    const QString dot3 = u"\u2022\u2022\u2022"_s;
    EXPECT_EQ(shownAddress(u"http://p.example:8080/live/me/s3cret/101.ts"_s),
              u"http://p.example:8080/live/me/"_s + dot3 + u"/101.ts"_s);
    EXPECT_EQ(shownAddress(u"http://p.example/timeshift/me/s3cret/60/2025-12-06:06-00/101.ts"_s),
              u"http://p.example/timeshift/me/"_s + dot3 + u"/60/2025-12-06:06-00/101.ts"_s);
    EXPECT_EQ(shownAddress(u"http://p.example/player_api.php?username=me&password=s3cret&a=1"_s),
              u"http://p.example/player_api.php?username=me&password="_s + dot3 + u"&a=1"_s);
    EXPECT_EQ(shownAddress(u"the server http://me:s3cret@p.example/x refused"_s),
              u"the server http://me:"_s + dot3 + u"@p.example/x refused"_s);
    const QString plain = u"http://radio.example/live/stream.mp3"_s;
    EXPECT_EQ(shownAddress(plain), plain);
}

TEST(PortalShortGuideAnswer, TitlesAreDecodedAndProgrammesOrdered) {
    const QByteArray body =
        R"({"epg_listings":[
            {"title":"U2hvdyAyIG9mIE5ld3M=","description":"w5xiZXIgU2hvdyAy",
             "start_timestamp":"1765004400","stop_timestamp":"1765008000"},
            {"title":"U2hvdyAxIG9mIE5ld3M=","description":null,
             "start_timestamp":1765000800,"stop_timestamp":1765004400},
            {"title":"Plain title!","start_timestamp":"1765008000","stop_timestamp":"1765011600"},
            {"title":"","start_timestamp":"1765011600","stop_timestamp":"1765015200"},
            {"title":"QmFja3dhcmRz","start_timestamp":"1765015200","stop_timestamp":"1765011600"}]})";
    const std::vector<PortalProgramme> programmes = readShortGuide(body);
    ASSERT_EQ(programmes.size(), 3u);
    EXPECT_EQ(programmes[0].title, u"Show 1 of News"_s);
    EXPECT_EQ(programmes[0].start, 1765000800);
    EXPECT_EQ(programmes[1].title, u"Show 2 of News"_s);
    EXPECT_EQ(programmes[1].description, u"\u00dcber Show 2"_s);
    EXPECT_EQ(programmes[2].title, u"Plain title!"_s);
    EXPECT_EQ(readShortGuide(body, 1).size(), 1u);
    EXPECT_TRUE(readShortGuide("<html>").empty());
    EXPECT_TRUE(readShortGuide(R"({"epg_listings":{}})").empty());
}

TEST(PortalShortGuideAnswer, IsAskedOnlyOfAPortalsLiveAddresses) {
    const QUrl url = shortGuideUrl(u"http://p.example:8080/live/me/pw%26x/101.m3u8"_s, 4);
    const QUrlQuery query(url);
    EXPECT_EQ(url.path(), u"/player_api.php"_s);
    EXPECT_EQ(query.queryItemValue(u"username"_s), u"me"_s);
    EXPECT_EQ(query.queryItemValue(u"password"_s, QUrl::FullyDecoded), u"pw&x"_s);
    EXPECT_EQ(query.queryItemValue(u"action"_s), u"get_short_epg"_s);
    EXPECT_EQ(query.queryItemValue(u"stream_id"_s), u"101"_s);
    EXPECT_EQ(query.queryItemValue(u"limit"_s), u"4"_s);
    for (const QString& other :
         {u"http://radio.example/stream.mp3"_s, u"http://p.example/live/me/101.ts"_s,
          u"rtmp://p.example/live/me/pw/101.ts"_s, u"http://p.example/movie/me/pw/5.mkv"_s}) {
        EXPECT_FALSE(shortGuideUrl(other).isValid()) << other.toStdString();
    }
}
