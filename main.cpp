// The program's entry point; everything happens in app/.
int main() { return 0; }
