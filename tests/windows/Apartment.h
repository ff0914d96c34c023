#pragma once

// The single-threaded apartment that the program's Application->Initialize makes, for the
// calling thread while the object lives. Apart from the tests' sources because COM's own
// headers declare the real IUnknown and IDispatch, whose names the system's view takes.
class Apartment {
 public:
  Apartment();
  ~Apartment();
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

  bool Entered() const { return entered_; }

  // Whether the calling thread is in a single-threaded apartment now.
  static bool CurrentIsSingleThreaded();

 private:
  bool entered_;
};
