// The peer of the editor's start-up: a program that does nothing, linked to
// the same shared libraries, so that it pays for loading them as the editor
// does.
int main() { return 0; }
