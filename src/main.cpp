// Entry point of every deliverable; the front end's main menu runs from here.
int main() { return 0; }
