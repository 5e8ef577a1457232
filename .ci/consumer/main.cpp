// SPDX-License-Identifier: Apache-2.0
// Puts the require-user filter in front of a small service, sends it one
// anonymous and one authenticated call, and checks what each caller got.
// Exits 0 when both answers are right.
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <authz/authz.h>
#include <framework/framework.h>

namespace {

// Runs two calls through one filter and compares what comes back. EchoService returns its input,
// so a call that passes the filter yields the string that was sent, while a refused one yields an
// error name. The filter is given an executor that only queues jobs; main makes both calls first,
// then drains the queue on its own thread, and only after that reads the two answers.
class EchoService : public Zeto::Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "EchoService"; }
  void Invoke(const std::shared_ptr<const Zeto::Core::MethodIdentifier>&,
              const std::shared_ptr<const Zeto::Data::DataValue>& input,
              const std::shared_ptr<Zeto::Core::AsyncActivation>&,
              const Zeto::Core::AsyncApiResultCb& resultCb) override {
    resultCb(Zeto::Core::MethodResult::GetOutputInstance(input), Zeto::Progress{0, 1, 1}, {});
  }
};

}  // namespace

int main() {
  std::deque<std::function<void()>> jobs;
  // The lambda holds jobs by reference, so the deque must outlive the filter; it is declared first
  // and thus destroyed last.
  const auto executor = [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); };

  auto config = std::make_shared<Zeto::Authz::Filter::RequireUserConfig>();
  // Same service name as in the method identifier below, so the requirement applies to both calls.
  config->required = {"shop.orders.Billing"};
  const auto filter = std::make_shared<Zeto::Authz::Filter::RequireUserAuthz>(
      executor, config, std::make_shared<EchoService>(), Zeto::Log::MakeStreamLogger(std::cout, 1));

  std::string anonymousAnswer;
  std::string userAnswer;
  const auto answerInto = [](std::string& answer) {
    // The capture binds to the caller's string, not to the parameter, so it stays valid after
    // answerInto returns, as long as that string lives.
    return [&answer](const std::shared_ptr<const Zeto::Core::MethodResult>& result,
                     const Zeto::Progress&, const Zeto::Core::AsyncApiResultCb::Continuation&) {
      answer = result->IsError() ? result->GetError()->GetName() : result->GetOutput()->ToString();
    };
  };
  const auto method =
      std::make_shared<const Zeto::Core::MethodIdentifier>("shop.orders.Billing", "charge");
  const auto input = Zeto::Data::StringValue::GetInstance("order-1");

  // This activation gets no authnData, which is what makes the call anonymous.
  filter->Invoke(method, input, std::make_shared<Zeto::Core::AsyncActivation>(),
                 answerInto(anonymousAnswer));
  auto user = std::make_shared<Zeto::Core::AsyncActivation>();
  user->authnData = std::make_shared<const Zeto::Core::AuthenticationData>(
      Zeto::Core::AuthenticationData{"u1", "basic"});
  filter->Invoke(method, input, user, answerInto(userAnswer));
  while (!jobs.empty()) {
    // Taken out and popped before it runs, since a job may queue another; the loop tests the queue
    // again and runs that one too.
    const std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    job();
  }

  const Zeto::BaseMessage message = Zeto::Message<Zeto::Authz::AuthzTag>(
      "zeto.authz.error.no.privs", std::string("Billing.Charge"));
  std::cout << "libzeto-authz " << Zeto::Authz::Version() << "\n"
            << "anonymous: " << anonymousAnswer << "\n"
            << "u1: " << userAnswer << "\n"
            << "message: " << message.defaultMessage << "\n";
  // The echoed string is compared with its quotes, as ToString renders it: order-1 becomes
  // "order-1".
  const bool ok = anonymousAnswer == "com.brenex.zeto.std.errors.unauthorized" &&
                  userAnswer == "\"order-1\"" &&
                  message.defaultMessage ==
                      "The following (Billing.Charge) privileges are insufficient to user";
  std::cout << (ok ? "consumer: OK" : "consumer: WRONG ANSWERS") << std::endl;
  return ok ? 0 : 1;
}
