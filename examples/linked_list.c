/* A singly linked list whose nodes live on the stack. */
#include <stddef.h>

struct node {
    int value;
    struct node *next;
};

struct node *prepend(struct node *list, struct node *item)
{
    item->next = list;
    return item;
}

int main()
{
    struct node first;
    struct node second;
    struct node third;
    struct node *head = &first;
    first.next = &second;
    second.next = &third;
    third.next = NULL;
    struct node *cursor = head;
    cursor = first.next;
    struct node *n = &third;
    head = prepend(head, n);
    return 0;
}
