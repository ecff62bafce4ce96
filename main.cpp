// Placeholder until the terminal backend is wired in.
int main() { return 0; }
