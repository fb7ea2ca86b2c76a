/* Pointers handed to functions, by value and by address. */
void link(int **slot, int *value)
{
    *slot = value;
}

void alias(int *from, int *to)
{
    to = from;
}

int main()
{
    int x;
    int y;
    int *p = &x;
    int *q = &y;
    int *r;
    alias(p, q);
    link(&r, p);
    r = q;
    return 0;
}
