#pragma once

#include <QtGlobal>

#include <cstring>
#include <type_traits>

namespace verdanta {

// The reading rule of comma text, as a scanner that takes the text in pieces: a line of a file
// arrives block by block, and nothing of it needs to be kept but the items. The same scanner
// reads Windows-1251 bytes (char) and text (char16_t); the sink decides what a character becomes.
//
// The rule: characters with codes 1 to 32 separate items and are skipped; an item in double
// quotes runs to the next quote that is not doubled (a doubled quote stands for one), or, when
// none follows, to the end of the text less its last character; any other item runs to the next
// comma or character with a code from 1 to 32. A comma that is the last character of the text
// adds one empty item, and so does a comma where an item should start. Anything else after an
// item starts the next one. The caller ends the text before a NUL.
//
// Sink: append(const CharT *, qsizetype) adds characters to the current item; chopOne() drops
// its last character; endItem() ends it (an empty item too); full() is true when no further
// item would be kept, and from then on the scanner stops looking at the text.
template<class Sink>
class CommaTextScanner
{
public:
    explicit CommaTextScanner(Sink &sink) : m_sink(sink) {}

    template<class CharT>
    void feed(const CharT *p, const CharT *end)
    {
        while (p < end && !m_sink.full()) {
            switch (m_state) {
            case State::AfterItem:
                if (isBlank(*p)) {
                    ++p;
                } else if (*p == ',') {
                    ++p;
                    m_state = State::AfterComma;
                } else {
                    m_state = State::ItemStart;
                }
                break;
            case State::ItemStart:
            case State::AfterComma:
                if (isBlank(*p)) {
                    ++p;
                    m_state = State::ItemStart;
                } else if (*p == ',') {
                    // An item that is nothing but the comma after it.
                    m_sink.endItem();
                    ++p;
                    m_state = State::AfterComma;
                } else if (*p == '"') {
                    ++p;
                    m_state = State::Quoted;
                } else {
                    m_state = State::Unquoted;
                }
                break;
            case State::Unquoted: {
                const CharT *q = p;
                while (q < end && !isBlank(*q) && *q != ',')
                    ++q;
                m_sink.append(p, q - p);
                p = q;
                if (p == end)
                    return;
                m_sink.endItem();
                m_state = *p == ',' ? State::AfterComma : State::AfterItem;
                ++p;
                break;
            }
            case State::Quoted: {
                const CharT *q = findQuote(p, end);
                m_sink.append(p, q - p);
                p = q;
                if (p == end)
                    return;
                ++p;
                m_state = State::QuoteInQuoted;
                break;
            }
            case State::QuoteInQuoted:
                if (*p == '"') {
                    m_sink.append(p, 1);
                    ++p;
                    m_state = State::Quoted;
                } else {
                    m_sink.endItem();
                    m_state = State::AfterItem;
                }
                break;
            }
        }
    }

    // The end of the text.
    void finish()
    {
        if (!m_sink.full()) {
            switch (m_state) {
            case State::Quoted:
                // No closing quote: the item runs to the end of the text less its last character.
                m_sink.chopOne();
                m_sink.endItem();
                break;
            case State::Unquoted:
            case State::QuoteInQuoted:
            case State::AfterComma:
                m_sink.endItem();
                break;
            case State::ItemStart:
            case State::AfterItem:
                break;
            }
        }
        m_state = State::ItemStart;
    }

private:
    enum class State { ItemStart, AfterComma, Unquoted, Quoted, QuoteInQuoted, AfterItem };

    template<class CharT>
    static bool isBlank(CharT c)
    {
        return unsigned(std::make_unsigned_t<CharT>(c)) - 1u < 32u;
    }

    static const char *findQuote(const char *p, const char *end)
    {
        const void *q = std::memchr(p, '"', size_t(end - p));
        return q ? static_cast<const char *>(q) : end;
    }

    static const char16_t *findQuote(const char16_t *p, const char16_t *end)
    {
        while (p < end && *p != u'"')
            ++p;
        return p;
    }

    Sink &m_sink;
    State m_state = State::ItemStart;
};

} // namespace verdanta
