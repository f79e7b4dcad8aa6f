// The IDispatch machinery every object of the model shares: name lookup,
// argument checks, fault rules and the journal. Each object only carries
// out its members.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "standin/context.h"
#include "standin/model.h"

namespace standin {

// One argument, checked against the member's table. `ref` points at the
// BSTR of a text passed by reference.
struct Arg {
  Text text;
  BSTR* ref = nullptr;
  long number = 0;
};

class DispatchObject : public IDispatch {
 public:
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argError) override;

 protected:
  DispatchObject(Kind kind, std::shared_ptr<Context> context);
  virtual ~DispatchObject();

  // Carries out member `member` (its index in the model's table) with
  // checked arguments, in call order. A new object goes to `object`; the
  // server's own refusal answers DISP_E_EXCEPTION with its text in `refusal`.
  virtual HRESULT Run(std::size_t member, const Arg* args, IDispatch** object,
                      std::wstring& refusal) = 0;

  const std::shared_ptr<Context> context_;

 private:
  HRESULT Lookup(const wchar_t* name, DISPID* id);
  HRESULT Call(std::size_t member, WORD flags, DISPPARAMS* params, VARIANT* result,
               EXCEPINFO* exception, UINT* argError);

  LONG refs_ = 1;
  const Kind kind_;
  // The member names as the client last spelled them, for the journal.
  std::wstring spelled_[kMaxMembers];
};

// Objects of the model alive in this process.
LONG LiveObjects();

// Called, on the thread that released it, whenever the last object alive
// goes away; the server program ends then.
void OnLastObjectGone(void (*callback)());

}  // namespace standin
