// runLog's line format: every kind of value, the text escapes and the time member, byte for byte.
#include "common/event_log.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

// 2023-02-22T12:34:56+08:00
const PointInTime writtenAt{1677040496, 0, 8 * 3600};

// Level, time and message are fixed, so two lines can differ only in the one field under test.
std::string lineWith(const LogField& field) {
    return encodeEvent(LogLevel::info, {field}, writtenAt, "m");
}

// The fields stand between the level and the time, and the message comes last. The newline ends
// the event, since the log holds one event per line.
std::string expectedWith(const std::string& member) {
    return "{\"level\":\"info\"," + member +
           ",\"time\":\"2023-02-22T12:34:56+08:00\",\"message\":\"m\"}\n";
}

// Fields are written in the order given, not sorted by name.
TEST(EventLog, SteamApiEventReadsAsInTheLog) {
    const std::vector<LogField> fields = {
        {"pageNum", std::int64_t{1}}, {"totalTrades", std::int64_t{120}}, {"more", true}};
    EXPECT_EQ(encodeEvent(LogLevel::info, fields, writtenAt, "steam api"),
              "{\"level\":\"info\",\"pageNum\":1,\"totalTrades\":120,\"more\":true,"
              "\"time\":\"2023-02-22T12:34:56+08:00\",\"message\":\"steam api\"}\n");
}

// Without fields no stray comma is left between level and time, and an offset of 0 is written as
// Z.
TEST(EventLog, ErrorLevelAndNoFields) {
    EXPECT_EQ(encodeEvent(LogLevel::error, {}, PointInTime{0, 0, 0}, "read config.txt error"),
              "{\"level\":\"error\",\"time\":\"1970-01-01T00:00:00Z\","
              "\"message\":\"read config.txt error\"}\n");
}

TEST(EventLog, EncodesEveryKindOfValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        LogField field;
        const char* member;
    };
    // Reals use the fewest digits that read back as the same double, with no exponent: 0.1 stays
    // 0.1, but 0.1 + 0.2 needs 17 digits. JSON has no NaN or infinity, so these are written as
    // quoted text. Times drop their fraction and use their own offset: 04:34:56 UTC at -05:30 is
    // 23:04:56 on the day before. A default PointInTime is the first instant of year 1.
    const Case cases[] = {
        {{"n", std::int64_t{-42}}, "\"n\":-42"},
        {{"n", std::numeric_limits<std::int64_t>::min()}, "\"n\":-9223372036854775808"},
        {{"b", false}, "\"b\":false"},
        {{"buffPrice", 12.5}, "\"buffPrice\":12.5"},
        {{"buffPrice", 100.0}, "\"buffPrice\":100"},
        {{"r", 0.1}, "\"r\":0.1"},
        {{"r", 0.1 + 0.2}, "\"r\":0.30000000000000004"},
        {{"r", 1e21}, "\"r\":1000000000000000000000"},
        {{"r", 1.291304347826087e21}, "\"r\":1291304347826087000000"},
        {{"r", -1e-7}, "\"r\":-0.0000001"},
        {{"r", nan}, "\"r\":\"NaN\""},
        {{"r", inf}, "\"r\":\"+Inf\""},
        {{"r", -inf}, "\"r\":\"-Inf\""},
        {{"timeSold", PointInTime{}}, "\"timeSold\":\"0001-01-01T00:00:00Z\""},
        {{"t", PointInTime{1677040496, 500000000, 0}}, "\"t\":\"2023-02-22T04:34:56Z\""},
        {{"t", PointInTime{1677040496, 0, -(5 * 3600 + 30 * 60)}},
         "\"t\":\"2023-02-21T23:04:56-05:30\""},
        {{"error", std::string()}, "\"error\":\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineWith(c.field), expectedWith(c.member)) << c.member;
}

TEST(EventLog, EscapesTextByteForByte) {
    struct Case {
        std::string text;
        const char* written;
    };
    // The row of control characters gives its length because it starts with a zero byte, which
    // would otherwise end the string at once. F4 90 80 80 would be U+110000, one past the last
    // code point, so it gives four replacements; F4 8F BF BF is U+10FFFF itself and is kept.
    const Case cases[] = {
        {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
        {"line one\nline two", R"("line one\nline two")"},
        {"开始获取steam数据 ✓ 😀", "\"开始获取steam数据 ✓ 😀\""},
        {"\xff", R"("\ufffd")"},
        // A truncated sequence: each byte on its own is invalid.
        {"a\xe4\xb8z", R"("a\ufffd\ufffdz")"},
        {"\xe4\xb8", R"("\ufffd\ufffd")"},
        // Overlong forms, a surrogate and a code point beyond U+10FFFF.
        {"\xc0\xaf", R"("\ufffd\ufffd")"},
        {"\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"\x80 stray continuation", R"("\ufffd stray continuation")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineWith({"resp", c.text}), expectedWith(std::string("\"resp\":") + c.written))
            << c.written;
}

// An unescaped newline in the message would split one event over two lines of the log.
TEST(EventLog, EscapesNamesAndMessageLikeText) {
    EXPECT_EQ(encodeEvent(LogLevel::info, {{"a\"b", true}}, writtenAt, "x\ny"),
              "{\"level\":\"info\",\"a\\\"b\":true,"
              "\"time\":\"2023-02-22T12:34:56+08:00\",\"message\":\"x\\ny\"}\n");
}

// Collects the logged lines while it lives. The sink holds a pointer to this object, so it must
// not be copied or moved; a copy's destructor would also remove the sink.
struct CapturedLines {
    CapturedLines() {
        // Each line is copied, because the view need not stay valid after the call.
        setEventSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Runs before lines is destroyed, so no later event can reach a dead vector.
    ~CapturedLines() { setEventSink(nullptr); }
    std::vector<std::string> lines;
};

// The clock gives a different time on each run, so only the text before the time and the offset
// after it are compared.
TEST(EventLog, LogEventStampsTheLocalTime) {
    struct Case {
        const char* zone;
        const char* ending;
    };
    const Case cases[] = {{zoneUtc, "Z\",\"message\":\"m\"}\n"},
                          {zoneShanghai, "+08:00\",\"message\":\"m\"}\n"}};
    // Zone and sink are set up anew for each case and undone at its end, so a case sees exactly
    // one line.
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        CapturedLines captured;
        logEvent(LogLevel::error, {{"error", std::string("e")}}, "m");
        ASSERT_EQ(captured.lines.size(), 1u);
        const std::string& line = captured.lines[0];
        // With a start position of 0, rfind can match only at the beginning, so this checks the
        // line's prefix.
        EXPECT_EQ(line.rfind("{\"level\":\"error\",\"error\":\"e\",\"time\":\"", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(c.ending)) << line;
    }
}

// The second half shows that the dropped event is not queued: once a sink is set, it receives
// "here" alone.
TEST(EventLog, WithoutASinkEventsAreDroppedNotHeldBack) {
    setEventSink(nullptr);
    EXPECT_NO_THROW(logEvent(LogLevel::info, {}, "nowhere"));
    CapturedLines captured;
    logEvent(LogLevel::info, {}, "here");
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_TRUE(captured.lines[0].ends_with("\"message\":\"here\"}\n")) << captured.lines[0];
}

} // namespace

} // namespace skinledger
