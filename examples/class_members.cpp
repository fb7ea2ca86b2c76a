// A cursor over a caller-owned buffer of ints.
class Reader {
public:
    int *start;
    int *cursor;
    void reset(int *buffer) {
        start = buffer;
        cursor = buffer;
    }
    void skip(int *to) {
        cursor = to;
    }
};

int main()
{
    int head;
    int tail;
    int *first = &head;
    int *last = &tail;
    Reader r;
    r.reset(first);
    r.skip(last);
    r.cursor = &tail;
    return 0;
}
