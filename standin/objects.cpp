#include "standin/objects.h"

#include <new>

#include "standin/dispatch.h"

namespace standin {
namespace {

const wchar_t kNotLoggedIn[] = L"The session is not logged in";
const wchar_t kNotWritten[] = L"The Postvane store could not be written";

// Member indexes, in the order of the model's table.
enum { kLogin, kRootAccount };
enum { kAddBook, kItem };

std::wstring Quoted(Text text) { return L"\"" + std::wstring(text.data, text.length) + L"\""; }

// Hands a new object out, or answers E_OUTOFMEMORY.
HRESULT Hand(DispatchObject* made, IDispatch** object) {
  if (!made) return E_OUTOFMEMORY;
  *object = made;
  return S_OK;
}

class Fields : public DispatchObject {
 public:
  Fields(std::shared_ptr<Context> context, long entry)
      : DispatchObject(Kind::Fields, std::move(context)), entry_(entry) {}

 private:
  // add(name, kind, value)
  HRESULT Run(std::size_t, const Arg* args, IDispatch**, std::wstring& refusal) override {
    if (context_->store->AddField(entry_, args[0].text, args[1].number, args[2].text)) return S_OK;
    refusal = kNotWritten;
    return DISP_E_EXCEPTION;
  }

  const long entry_;
};

class Entry : public DispatchObject {
 public:
  Entry(std::shared_ptr<Context> context, long entry)
      : DispatchObject(Kind::Entry, std::move(context)), entry_(entry) {}

 private:
  // Fields
  HRESULT Run(std::size_t, const Arg*, IDispatch** object, std::wstring&) override {
    return Hand(new (std::nothrow) Fields(context_, entry_), object);
  }

  const long entry_;
};

class Entries : public DispatchObject {
 public:
  Entries(std::shared_ptr<Context> context, long book)
      : DispatchObject(Kind::Entries, std::move(context)), book_(book) {}

 private:
  // Add(display name, e-mail address)
  HRESULT Run(std::size_t, const Arg* args, IDispatch** object, std::wstring& refusal) override {
    long entry = context_->store->AddEntry(book_, args[0].text, args[1].text);
    if (!entry) {
      refusal = kNotWritten;
      return DISP_E_EXCEPTION;
    }
    return Hand(new (std::nothrow) Entry(context_, entry), object);
  }

  const long book_;
};

class Book : public DispatchObject {
 public:
  Book(std::shared_ptr<Context> context, long book)
      : DispatchObject(Kind::Book, std::move(context)), book_(book) {}

 private:
  // AddressBookEntries
  HRESULT Run(std::size_t, const Arg*, IDispatch** object, std::wstring&) override {
    return Hand(new (std::nothrow) Entries(context_, book_), object);
  }

  const long book_;
};

class Books : public DispatchObject {
 public:
  explicit Books(std::shared_ptr<Context> context)
      : DispatchObject(Kind::Books, std::move(context)) {}

 private:
  // Add(name) creates a book; item(name) finds the first of that name.
  HRESULT Run(std::size_t member, const Arg* args, IDispatch** object,
              std::wstring& refusal) override {
    Store& store = *context_->store;
    Text name = args[0].text;
    long book = 0;
    if (member == kItem) {
      book = store.FindBook(name);
      if (!book) {
        refusal = L"There is no address book named " + Quoted(name);
        return DISP_E_EXCEPTION;
      }
    } else {
      if (name.length == 0) {
        refusal = L"An address book needs a name";
        return DISP_E_EXCEPTION;
      }
      bool exists = false;
      book = store.AddBook(name, context_->duplicateBooks, exists);
      if (exists) {
        refusal = L"An address book named " + Quoted(name) + L" already exists";
        return DISP_E_EXCEPTION;
      }
      if (!book) {
        refusal = kNotWritten;
        return DISP_E_EXCEPTION;
      }
    }
    return Hand(new (std::nothrow) Book(context_, book), object);
  }
};

class Account : public DispatchObject {
 public:
  explicit Account(std::shared_ptr<Context> context)
      : DispatchObject(Kind::Account, std::move(context)) {}

 private:
  // AddressBooks
  HRESULT Run(std::size_t, const Arg*, IDispatch** object, std::wstring&) override {
    return Hand(new (std::nothrow) Books(context_), object);
  }
};

class Session : public DispatchObject {
 public:
  explicit Session(std::shared_ptr<Context> context)
      : DispatchObject(Kind::Session, std::move(context)) {}

 private:
  // Login opens the profile of the user as whom the client runs;
  // RootAccount needs it open.
  HRESULT Run(std::size_t member, const Arg*, IDispatch** object,
              std::wstring& refusal) override {
    if (member == kLogin) {
      if (!context_->store) context_->store = Store::Open(context_->home, refusal);
      return context_->store ? S_OK : DISP_E_EXCEPTION;
    }
    if (!context_->store) {
      refusal = kNotLoggedIn;
      return DISP_E_EXCEPTION;
    }
    return Hand(new (std::nothrow) Account(context_), object);
  }
};

}  // namespace

HRESULT CreateSession(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  try {
    std::shared_ptr<Context> context;
    HRESULT hr = NewContext(context);
    if (FAILED(hr)) return hr;
    Session* session = new (std::nothrow) Session(context);
    if (!session) return E_OUTOFMEMORY;
    hr = session->QueryInterface(iid, object);
    session->Release();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace standin
