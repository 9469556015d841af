#pragma once
// The run log's console copy: a stream buffer that takes the place of the
// buffers of one or more streams and passes what is written on to each of
// their previous buffers. It owns no storage: it writes straight into the
// free part of its primary buffer's put area (the log file's buffer), and the
// other buffers receive one copy per flush.
#include <cassert>
#include <fstream>
#include <locale>
#include <map>
#include <ostream>
#include <streambuf>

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
        borrow();
        attach(primary);
    }

    basic_streamtee(const basic_streamtee&) = delete;
    basic_streamtee& operator=(const basic_streamtee&) = delete;

    // Flushes, then gives every attached stream its previous buffer back.
    ~basic_streamtee() override
    {
        if (primary_)
            sync();
        for (auto& [stream, previous] : attached_) {
            buffer_type* current = stream->rdbuf(previous);
            if (current && current != this)
                current->pubsync();
        }
        attached_.clear();
    }

    // From now on what is written to `stream` also goes to every other buffer.
    void attach(ios_type& stream)
    {
        sync();
        if (attached_.count(&stream))
            return;
        if (!primary_) {
            primary_ = stream.rdbuf();
            borrow();
        }
        attached_[&stream] = stream.rdbuf(this);
    }

protected:
    void imbue(const std::locale& locale) override
    {
        for (auto& entry : attached_)
            entry.second->pubimbue(locale);
    }

    // Commits the pending bytes to the primary buffer, copies them to every
    // other buffer and flushes all of them. Failures of the buffers are not
    // reported: a tee'd stream never fails because of the log or the console.
    int sync() override
    {
        if (!primary_)
            return -1;
        const std::streamsize n = this->pptr() - this->pbase();
        access::advance(primary_, static_cast<int>(n));
        for (auto& entry : attached_) {
            if (entry.second == primary_)
                continue;
            entry.second->sputn(this->pbase(), n);
            entry.second->pubsync();
        }
        primary_->pubsync();
        borrow();
        return 0;
    }

    std::streamsize xsputn(const CharT* s, std::streamsize n) override
    {
        assert(n >= 0);
        if (!primary_)
            return 0;
        if (fits(n) || (sync(), fits(n))) {
            Traits::copy(this->pptr(), s, static_cast<std::size_t>(n));
            this->pbump(static_cast<int>(n));
            return n;
        }
        return write_through(s, n);
    }

    int_type overflow(int_type c) override
    {
        sync();
        if (Traits::eq_int_type(c, Traits::eof()))
            return Traits::not_eof(c);
        if (!primary_)
            return c;
        const CharT ch = Traits::to_char_type(c);
        if (fits(1)) {
            *this->pptr() = ch;
            this->pbump(1);
        } else {
            write_through(&ch, 1);
        }
        return c;
    }

private:
    // Reaches the put pointers of another buffer, which the standard buffer
    // keeps protected, through pointers to its members.
    struct access : buffer_type
    {
        static CharT* put_position(buffer_type* b) { return (b->*(&access::pptr))(); }
        static CharT* put_end(buffer_type* b) { return (b->*(&access::epptr))(); }
        static void advance(buffer_type* b, int n) { (b->*(&access::pbump))(n); }
    };

    bool fits(std::streamsize n) const { return this->epptr() - this->pptr() >= n; }

    // A block larger than the free part goes straight to every buffer.
    std::streamsize write_through(const CharT* s, std::streamsize n)
    {
        for (auto& entry : attached_)
            entry.second->sputn(s, n);
        borrow();
        return n;
    }

    // The put area becomes the free part of the primary's put area.
    void borrow()
    {
        CharT* position = primary_ ? access::put_position(primary_) : nullptr;
        if (position)
            this->setp(position, access::put_end(primary_));
        else
            this->setp(nullptr, nullptr);
    }

    buffer_type* primary_ = nullptr;
    std::map<ios_type*, buffer_type*> attached_;
};

extern template class basic_streamtee<char>;

// Opens a file for appending and tees a console stream into it.
class FileTee
{
public:
    FileTee(std::ostream& stream, const char* file_name);
    // Writes what the file's buffer holds.
    void flush() { file_.flush(); }

private:
    std::ofstream file_;
    basic_streamtee<char> tee_;
};
