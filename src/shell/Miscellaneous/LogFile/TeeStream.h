#pragma once
// The run log's console copy: a stream buffer that takes the place of the
// buffers of one or more streams and passes what is written on to each of
// their previous buffers, the primary one (the log file's) first. It keeps
// what is written in a block of its own until a line ends, a flush or the
// block runs full, and then writes it to the primary buffer, flushed,
// before the others, so that a line printed in pieces costs one write to
// each (the text after the line's last end waits for its own). A tee that
// passes before another (pass_before) has its text written first whenever
// the other takes text: the standard output's and error's lines keep their
// order in the log and on the console. A console that takes nothing
// (a pipe nobody reads, a terminal paused by Ctrl-S) holds the run's thread
// in its write, but the run log holds everything written until then. A
// write to the console is marked as such (stop_request::ConsoleWrite): a
// request to end the run ends it even while the console holds it. Each piece
// is passed on in the console's turn (stop_request::ConsoleTurn), so that the note of a
// request stands at the same place on the console as in the log.
#include <cassert>
#include <fstream>
#include <locale>
#include <map>
#include <ostream>
#include <streambuf>

#include "numerics/StopRequest.h"

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_streamtee : public std::basic_streambuf<CharT, Traits>
{
public:
    using buffer_type = std::basic_streambuf<CharT, Traits>;
    using ios_type = std::basic_ios<CharT, Traits>;
    using int_type = typename Traits::int_type;

    // The primary buffer becomes `primary`'s current buffer, and `primary`
    // is attached.
    explicit basic_streamtee(std::basic_ostream<CharT, Traits>& primary)
    {
        this->pubimbue(primary.rdbuf()->getloc());
        primary_ = primary.rdbuf();
        this->setp(block_, block_ + block_size);
        attach(primary);
    }

    basic_streamtee(const basic_streamtee&) = delete;
    basic_streamtee& operator=(const basic_streamtee&) = delete;

    // Flushes, then gives every attached stream its previous buffer back.
    ~basic_streamtee() override
    {
        sync();
        for (auto& [stream, previous] : attached_) {
            buffer_type* current = stream->rdbuf(previous);
            if (current && current != this)
                current->pubsync();
        }
        attached_.clear();
    }

    // From now on what `other` holds is passed on before this tee takes
    // text (and the other way round, where `other` is told so too).
    void pass_before(basic_streamtee* other) { first_ = other; }

    // Passes on what the tee holds, if it holds any text.
    void pass_on_held()
    {
        if (this->pptr() > this->pbase())
            pass_on_own();
    }

    // From now on what is written to `stream` also goes to every other buffer.
    void attach(ios_type& stream)
    {
        sync();
        if (attached_.count(&stream))
            return;
        attached_[&stream] = stream.rdbuf(this);
    }

protected:
    void imbue(const std::locale& locale) override
    {
        for (auto& entry : attached_)
            entry.second->pubimbue(locale);
    }

    // Writes what the block holds to every buffer, the primary first, and
    // flushes each. Failures of the buffers are not reported: a tee'd stream
    // never fails because of the log or the console.
    int sync() override
    {
        // A line end put in without a call of the tee's own (a stream's
        // put, as std::endl does it) comes after what the other tee holds.
        // A tee that holds nothing has nothing to order against it: the
        // flush of the standard output that the error stream asks before
        // each of its writes (its tie) leaves the error stream's line to
        // grow whole, and flushes the buffers beneath as before.
        if (first_ && this->pptr() > this->pbase())
            first_->pass_on_held();
        pass_on_own();
        return 0;
    }

    std::streamsize xsputn(const CharT* s, std::streamsize n) override
    {
        assert(n >= 0);
        if (first_)
            first_->pass_on_held();
        if (fits(n) || (sync(), fits(n))) {
            CharT* from = this->pptr();
            Traits::copy(from, s, static_cast<std::size_t>(n));
            this->pbump(static_cast<int>(n));
            pass_on_lines(from);
            return n;
        }
        // A block larger than the tee's own goes on whole.
        sync();
        pass_on(s, n);
        return n;
    }

    int_type overflow(int_type c) override
    {
        if (first_)
            first_->pass_on_held();
        sync();
        if (Traits::eq_int_type(c, Traits::eof()))
            return Traits::not_eof(c);
        CharT* from = this->pptr();
        *from = Traits::to_char_type(c);
        this->pbump(1);
        pass_on_lines(from);
        return c;
    }

private:
    static constexpr int block_size = 4096;

    bool fits(std::streamsize n) const { return this->epptr() - this->pptr() >= n; }

    // Writes what the block holds to every buffer and empties it.
    void pass_on_own()
    {
        const std::streamsize n = this->pptr() - this->pbase();
        this->setp(block_, block_ + block_size);
        pass_on(block_, n);
    }

    // Passes on the lines the block holds whole, where the text written
    // from `from` on ends one: up to its last line end, the rest moved to
    // the block's start.
    void pass_on_lines(CharT* from)
    {
        CharT* end = this->pptr();
        CharT* last = end;
        while (last > from && !Traits::eq(last[-1], CharT('\n')))
            --last;
        if (last == from)
            return;
        const std::streamsize whole = last - this->pbase();
        const std::streamsize rest = end - last;
        pass_on(block_, whole);
        Traits::move(block_, last, static_cast<std::size_t>(rest));
        this->setp(block_, block_ + block_size);
        this->pbump(static_cast<int>(rest));
    }

    // The primary buffer takes the text first, flushed; then the others,
    // each write to them marked as a write to the console.
    void pass_on(const CharT* s, std::streamsize n)
    {
        const stop_request::ConsoleTurn turn;
        if (primary_) {
            if (n > 0)
                primary_->sputn(s, n);
            primary_->pubsync();
        }
        for (auto& entry : attached_) {
            if (entry.second == primary_)
                continue;
            const stop_request::ConsoleWrite marked;
            if (n > 0)
                entry.second->sputn(s, n);
            entry.second->pubsync();
        }
    }

    buffer_type* primary_ = nullptr;
    basic_streamtee* first_ = nullptr;
    std::map<ios_type*, buffer_type*> attached_;
    CharT block_[block_size];
};

extern template class basic_streamtee<char>;

// Opens a file for appending and tees a console stream into it.
class FileTee
{
public:
    FileTee(std::ostream& stream, const char* file_name);
    // Writes what the file's buffer holds.
    void flush() { file_.flush(); }
    // What `other` holds is passed on before this tee takes text, and the
    // other way round.
    void keep_order_with(FileTee& other)
    {
        tee_.pass_before(&other.tee_);
        other.tee_.pass_before(&tee_);
    }

private:
    std::ofstream file_;
    basic_streamtee<char> tee_;
};
