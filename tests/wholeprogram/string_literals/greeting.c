/* greeting.c - the second unit of string_literals: its literals are an object
 * of their own, apart from those of main.c. */
const char* greeting(void) { return "hello from greeting.c"; }

const char* farewell = "goodbye from greeting.c";
